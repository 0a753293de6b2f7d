// Reading a TGA file from disk into a pixel buffer (no GL).
#pragma once

#include "scene/tga_image.h"

#include <string>

struct TgaFileResult {
    TgaReadResult::Kind kind;
    std::optional<TgaImage> image;
    std::string logLine;    // the line for the log; empty unless kind is failure
    bool endsEarly = false; // the file ended before the image's pixels did
};

// Looks the path up, opens it, reads it by the rules of readTga and closes it, whatever the
// outcome. A path with no file gives a failure whose line is "Texture Lost: " + path; every
// other failure's line, a lookup that fails with an error among them, is
// "LoadTextureTGA(" + path + "): " + description. A budget is used as readTga uses it.
TgaFileResult readTgaFile(const std::string& path, TextureBudget* budget = nullptr);
