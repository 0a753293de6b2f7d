// One geometry file: opened read-only in binary mode, read in one bulk read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class GeometryFile {
  public:
    // Opens path for reading; nothing is ever made there (a link to nowhere stays one). A
    // missing file, one that cannot be opened, or one that is not a regular file reads as empty.
    explicit GeometryFile(const std::string& path);
    ~GeometryFile();
    GeometryFile(const GeometryFile&) = delete;
    GeometryFile& operator=(const GeometryFile&) = delete;

    // The file's length in bytes (0 when it reads as empty).
    std::int64_t length() const { return length_; }

    // Copies the file's bytes from its first one into buffer, at most capacity of them; returns
    // how many were copied. The end of the file is not an error.
    std::size_t readInto(void* buffer, std::size_t capacity);

  private:
    int fd_ = -1;
    std::int64_t length_ = 0;
};
