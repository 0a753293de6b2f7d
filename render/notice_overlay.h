// Notices: short lines over the scene for what a person must know and would not see on a
// terminal (a picture saved, textures lost, no scene).
#pragma once

#include "render/overlay_text.h"

#include <span>
#include <string>

// Draws the notices, oldest first, wrapped to the viewport's width on a dimmed panel along
// its lower edge, above the frame-rate text, in the overlays' font and pixels; leaves the
// matrices and the GL state as it found them. Nothing is drawn for no notices.
void drawNotices(std::span<const std::string> notices, const OverlayScale& scale);
