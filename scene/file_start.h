// The start of a small text file of a scene folder (Textures.txt, Scene.txt), read whole.
#pragma once

#include <cstddef>
#include <string>

struct FileStart {
    std::string text; // at most maxBytes + 1 bytes: one more tells a longer file
    int error = 0;    // errno's value when the file cannot be read
};

FileStart readFileStart(const std::string& path, std::size_t maxBytes);
