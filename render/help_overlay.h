// The key list that F1 shows over the scene.
#pragma once

#include "render/overlay_text.h"

#include <string_view>
#include <vector>

struct HelpLine {
    std::string_view keys;
    std::string_view action;
};

// The list, top first; a scene at a person's scale has the keys of running and flying too.
std::vector<HelpLine> helpLines(bool walking = false);

// Draws the list at the upper left of the viewport on a dimmed panel, in the frame-rate text's
// font and pixels; leaves the matrices and the GL state as it found them.
void drawHelp(const OverlayScale& scale, bool walking = false);
