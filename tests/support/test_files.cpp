/*
 * Gives each TempFolder object a new folder that lives as long as the object, and moves whole
 * files as raw bytes. Binary mode on both sides keeps line ends and other bytes unchanged on
 * Windows.
 */
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // A name no other process holds: create_directory fails on one that exists.
    const fs::path base = fs::temp_directory_path();
    std::random_device seed;
    std::mt19937 pick(seed());
    // A taken name and a failed creation both come back false, so each leads to another random
    // name; after 100 the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("quor-test-" + std::to_string(pick()));
        std::error_code error;
        if (fs::create_directory(folder, error)) {
            path_ = folder.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made under " + base.string());
}

TempFolder::~TempFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    // Joined as text: a name in the ANSI code page stays as written.
#ifdef _WIN32
    return path_ + '\\' + name;
#else
    return path_ + '/' + name;
#endif
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as empty.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& path) {
    return fs::exists(path);
}
