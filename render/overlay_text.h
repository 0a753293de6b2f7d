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

// The overlays' text at the display's DPI, so that it keeps its size on the screen: below 144
// dpi GLUT's Helvetica 10 and the pixel measures as they are at 96 dpi; from 144 dpi on its
// Helvetica 18 and every measure scaled by dpi / 96.
class OverlayScale {
  public:
    static constexpr int largeFontDpi = 144;

    OverlayScale() = default;
    explicit OverlayScale(int dpi) : dpi_(dpi >= largeFontDpi ? dpi : 96) {}

    bool largeFont() const { return dpi_ >= largeFontDpi; }
    // Pixels at 96 dpi in pixels at this DPI, rounded as Windows's MulDiv rounds.
    int px(int pixelsAt96) const;
    // A line of text, and its baseline below the line's top: 12 and 9 at 96 dpi, at least the
    // height of the large font's glyphs from 144 dpi on.
    int lineHeight() const;
    int baseline() const;
    // The GLUT bitmap font.
    void* font() const;

  private:
    int dpi_ = 96;
};

// A black panel at 60% over the scene, corners in pixels.
void drawPanel(int left, int top, int right, int bottom);
// White text whose baseline starts at (x, y).
void drawText(const OverlayScale& scale, int x, int y, std::string_view text);
int textWidth(const OverlayScale& scale, std::string_view text);

// The text in lines no wider than width pixels: broken at spaces, else after a path separator,
// else wherever a line is full.
std::vector<std::string> wrapText(const OverlayScale& scale, std::string_view text, int width);
