// The frame-rate text near the lower right corner.
#pragma once

#include "platform/locale.h" // localeDecimalPoint, for fpsText

#include <string>

// "fps " and the value with one decimal, ties away from zero, no grouping.
std::string fpsText(double fps, char decimalPoint);

void drawFps(double fps);
