// Small fixtures for tests that read and write files: a temporary folder and raw files, on
// either system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of name in the folder, with the system's own separator.
    std::string file(const std::string& name) const;

  private:
    std::string path_;
};

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
bool pathExists(const std::string& path);

// The bytes of values as stored in memory (little-endian on this target).
template <typename T> Bytes bytesOf(const std::vector<T>& values) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
    return Bytes(first, first + values.size() * sizeof(T));
}
