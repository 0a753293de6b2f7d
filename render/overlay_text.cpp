/*
 * Supplies the overlays with scaled measures, a pixel coordinate system and the drawing of panels
 * and text. An OverlayPixels must be alive while drawPanel and drawText run, since their
 * coordinates are viewport pixels with y downwards. Measuring, wrapping and drawing take the font
 * from the same OverlayScale, so a width computed beforehand matches what is drawn.
 */
#include "render/overlay_text.h"

#include "platform/window_size.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <algorithm>

namespace {

// Helvetica 18's glyphs reach 14 pixels above the baseline and 4 below it: a line of 21 leaves
// them a gap as Helvetica 10's 8 and 2 have in a line of 12.
constexpr int largeLineHeight = 21;
constexpr int largeBaseline = 16;

} // namespace

int OverlayScale::px(int pixelsAt96) const {
    return mulDiv(pixelsAt96, dpi_, kDefaultDpi);
}

// At 144 dpi px(12) is 18, too low for the large glyphs, so 21 is used; at 192 dpi the scaled 24
// wins.
int OverlayScale::lineHeight() const {
    return largeFont() ? std::max(px(12), largeLineHeight) : 12;
}

int OverlayScale::baseline() const {
    return largeFont() ? std::max(px(9), largeBaseline) : 9;
}

void* OverlayScale::font() const {
    return largeFont() ? GLUT_BITMAP_HELVETICA_18 : GLUT_BITMAP_HELVETICA_10;
}

OverlayPixels::OverlayPixels() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width_ = viewport[2];
    height_ = viewport[3];
    // These groups cover the enable flags, blend function, current colour and raster position, and
    // polygon mode changed while the object lives. The matrices are not among them and are pushed
    // separately.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped to make y grow downwards.
    glOrtho(0, width_, height_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Expects modelview to be the current matrix mode, as the constructor left it, because the first
// pop acts on that stack.
OverlayPixels::~OverlayPixels() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void drawPanel(int left, int top, int right, int bottom) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.6f);
    glRecti(left, top, right, bottom);
    // Text drawn after the panel is not blended.
    glDisable(GL_BLEND);
}

void drawText(const OverlayScale& scale, int x, int y, std::string_view text) {
    // The colour must be set before the raster position, which captures it for the bitmaps that
    // follow.
    glColor3f(1, 1, 1);
    glRasterPos2i(x, y);
    for (const char c : text) {
        glutBitmapCharacter(scale.font(), static_cast<unsigned char>(c));
    }
}

int textWidth(const OverlayScale& scale, std::string_view text) {
    int width = 0;
    for (const char c : text) {
        width += glutBitmapWidth(scale.font(), static_cast<unsigned char>(c));
    }
    return width;
}

std::vector<std::string> wrapText(const OverlayScale& scale, std::string_view text, int width) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // The longest start of the text that fits, at least one character.
        std::size_t fits = 0;
        for (int used = 0; fits < text.size(); ++fits) {
            used += textWidth(scale, text.substr(fits, 1));
            // The first character is accepted even when it is wider than the line, so each pass
            // consumes something and the loop ends.
            if (used > width && fits > 0) {
                break;
            }
        }
        std::size_t end = fits;
        if (fits < text.size()) {
            // One character past the fit is included so that a space just after a full line counts
            // as a break: with four characters of "save file" fitting, the line is "save".
            const std::string_view head = text.substr(0, fits + 1);
            if (const std::size_t space = head.rfind(' ');
                space != std::string_view::npos && space > 0) {
                end = space;
            } else if (const std::size_t slash = head.substr(0, fits).find_last_of("/\\");
                       slash != std::string_view::npos) {
                end = slash + 1;
            }
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
        // Spaces at the break are dropped, so the next line does not start indented and trailing
        // spaces add no line.
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
    }
    return lines;
}
