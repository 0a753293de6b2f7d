#include "render/help_overlay.h"

#include "render/overlay_text.h"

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
constexpr int actionColumn = 114;
constexpr int panelWidth = 190;
constexpr int panelHeight = int(lines.size()) * overlayLineHeight + 2 * padding;

} // namespace

std::span<const HelpLine> helpLines() {
    return lines;
}

void drawHelp() {
    const OverlayPixels pixels;
    drawPanel(margin, margin, margin + panelWidth, margin + panelHeight);
    int top = margin + padding;
    for (const HelpLine& line : lines) {
        drawText(margin + padding, top + overlayBaseline, line.keys);
        drawText(margin + actionColumn, top + overlayBaseline, line.action);
        top += overlayLineHeight;
    }
}
