// What the window shows while a model is baked into its scene: the file's name, the stage and
// how far it is, over the clear colour.
#pragma once

#include "render/overlay_text.h"

#include <string>

// Clears the window and draws, on a panel across its middle, the lines of title (wrapped to
// the width) and under them the stage with its per cent and a bar filled that far (an empty
// bar for a percent below 0). Leaves the matrices and the GL state as it found them.
void drawProgress(const std::string& title, const std::string& stage, int percent,
                  const OverlayScale& scale);

// The bar's colour, which tests look for in the window.
inline constexpr float progressBarRgb[3] = {0.95f, 0.75f, 0.2f};
