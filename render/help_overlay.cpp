#include "render/help_overlay.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <array>

namespace {

constexpr std::array<HelpLine, 11> lines{{
    {"W S, Up Down", "walk"},
    {"A D, Left Right", "turn"},
    {"Q Z", "look up, down"},
    {"left drag", "look around"},
    {"Page Up, keypad -", "rise"},
    {"Page Down, keypad +", "sink"},
    {"F11", "full screen"},
    {"F12", "save a picture"},
    {"F1", "this list"},
    {"right click", "menu"},
    {"Escape", "quit"},
}};

// Pixel layout, from the viewport's upper left corner.
constexpr int margin = 6;
constexpr int padding = 6;
constexpr int lineHeight = 12;
constexpr int baseline = 9; // of a line, below its top
constexpr int actionColumn = 114;
constexpr int panelWidth = 190;
constexpr int panelHeight = int(lines.size()) * lineHeight + 2 * padding;

void drawText(int x, int y, std::string_view text) {
    glRasterPos2i(x, y);
    for (const char c : text) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_10, static_cast<unsigned char>(c));
    }
}

} // namespace

std::span<const HelpLine> helpLines() {
    return lines;
}

void drawHelp() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixels, y down from the top.
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Readable whatever the menu switched on: no depth, culling, lighting or texture; filled.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.6f);
    glRecti(margin, margin, margin + panelWidth, margin + panelHeight);
    glDisable(GL_BLEND);

    glColor3f(1, 1, 1);
    int top = margin + padding;
    for (const HelpLine& line : lines) {
        drawText(margin + padding, top + baseline, line.keys);
        drawText(margin + actionColumn, top + baseline, line.action);
        top += lineHeight;
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
