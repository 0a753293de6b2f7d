#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderPath;
bool madeHere = false;
const char* const* removedNames = nullptr;
int removedCount = 0;

void removeScratchFolder() {
    for (int i = 0; i < removedCount; ++i)
        std::remove((folderPath + "/" + removedNames[i]).c_str());
    rmdir(folderPath.c_str());
}

} // namespace

const std::string& scratchFolder() {
    if (folderPath.empty()) {
        if (const char* named = std::getenv("QUOR_FUZZ_SCRATCH")) {
            folderPath = named;
            mkdir(named, 0755);
            return folderPath;
        }
        std::string pattern = std::filesystem::temp_directory_path() / "quor-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folderPath = pattern;
        madeHere = true;
    }
    return folderPath;
}

void clearScratchFolderAtExit(const char* const* names, int count) {
    scratchFolder();
    if (!madeHere || removedNames != nullptr)
        return;
    removedNames = names;
    removedCount = count;
    std::atexit(removeScratchFolder);
}
