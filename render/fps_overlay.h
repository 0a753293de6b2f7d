// The frame-rate text near the lower right corner.
#pragma once

#include <string>

// "fps " and the value with one decimal, ties away from zero, no grouping.
std::string fpsText(double fps, char decimalPoint);

// The decimal separator of the user's locale settings.
char localeDecimalPoint();

void drawFps(double fps);
