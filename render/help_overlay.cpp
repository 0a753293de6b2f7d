/*
 * Builds the key list and draws it in two columns on a panel sized to its text. drawHelp takes its
 * rows from helpLines, measures both columns with widest, and only then draws the panel and, over
 * it, the rows from top to bottom. The layout measures pass through the same OverlayScale as the
 * text, so both follow the display's DPI.
 */
#include "render/help_overlay.h"

#include "render/overlay_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace {

constexpr std::array<HelpLine, 11> standardLines{{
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

// A scene at a person's scale adds these after the first line.
constexpr std::array<HelpLine, 2> walkLines{{
    {"Shift", "run"},
    {"F", "walk or fly"},
}};

// Pixel layout at 96 dpi, from the viewport's upper left corner. The columns widen where the
// larger font's text needs it.
constexpr int margin = 6;
constexpr int padding = 6;
constexpr int actionColumn = 114;
constexpr int columnGap = 7;
constexpr int panelWidth = 190;

int widest(const OverlayScale& scale, std::span<const HelpLine> lines,
           std::string_view HelpLine::*part) {
    int most = 0;
    for (const HelpLine& line : lines) {
        most = std::max(most, textWidth(scale, line.*part));
    }
    return most;
}

} // namespace

std::vector<HelpLine> helpLines(bool walking) {
    // Copies only the string views; the literals behind them last as long as the program.
    std::vector<HelpLine> shown(standardLines.begin(), standardLines.end());
    if (walking)
        shown.insert(shown.begin() + 1, walkLines.begin(), walkLines.end());
    return shown;
}

void drawHelp(const OverlayScale& scale, bool walking) {
    const std::vector<HelpLine> lines = helpLines(walking);
    // Not read below, but it must live until the last drawText, since its lifetime holds the pixel
    // coordinates.
    const OverlayPixels pixels;
    const int edge = scale.px(margin), inside = scale.px(padding);
    // Measured from the panel's left edge: at 96 dpi it stays 114 until the widest keys text
    // passes 101 pixels (114 - 6 - 7).
    const int actions =
        std::max(scale.px(actionColumn),
                 inside + widest(scale, lines, &HelpLine::keys) + scale.px(columnGap));
    const int width =
        std::max(scale.px(panelWidth), actions + widest(scale, lines, &HelpLine::action) + inside);
    const int height = int(lines.size()) * scale.lineHeight() + 2 * inside;
    drawPanel(edge, edge, edge + width, edge + height);
    int top = edge + inside;
    for (const HelpLine& line : lines) {
        drawText(scale, edge + inside, top + scale.baseline(), line.keys);
        drawText(scale, edge + actions, top + scale.baseline(), line.action);
        top += scale.lineHeight();
    }
}
