// What the overlays over the scene share: pixel coordinates, a dimmed panel and bitmap text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// While it lives, the projection is the viewport in pixels with y down from the top, the
// modelview the identity, and nothing the menu switched on (lighting, culling, wireframe,
// depth test, texturing) touches what is drawn; afterwards all of it is as it was.
class OverlayPixels {
  public:
    OverlayPixels();
    ~OverlayPixels();
    OverlayPixels(const OverlayPixels&) = delete;
    OverlayPixels& operator=(const OverlayPixels&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_ = 0, height_ = 0;
};

// The frame-rate text's font, and its line layout in pixels.
inline constexpr int overlayLineHeight = 12;
inline constexpr int overlayBaseline = 9; // of a line, below its top

// A black panel at 60% over the scene, corners in pixels.
void drawPanel(int left, int top, int right, int bottom);
// White text whose baseline starts at (x, y).
void drawText(int x, int y, std::string_view text);
int textWidth(std::string_view text);

// The text in lines no wider than width pixels: broken at spaces, else after a path separator,
// else wherever a line is full.
std::vector<std::string> wrapText(std::string_view text, int width);
