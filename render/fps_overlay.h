// The frame-rate text near the lower right corner.
#pragma once

#include "platform/locale.h" // localeDecimalPoint, for fpsText
#include "render/overlay_text.h"

#include <string>

// "fps " and the value with one decimal, ties away from zero, no grouping.
std::string fpsText(double fps, char decimalPoint);

// The text from 50 pixels left of the lower right corner and 10 up, in the overlays' font and
// pixels at the display's DPI.
void drawFps(double fps, const OverlayScale& scale);
