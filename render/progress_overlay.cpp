/*
 * Draws one picture of progress: a cleared window, then a vertically centred panel with title,
 * stage and bar. The title is wrapped first because the number of lines sets the panel's height.
 */
#include "render/progress_overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int margin = 12;
constexpr int padding = 6;
constexpr int barHeight = 8;

} // namespace

void drawProgress(const std::string& title, const std::string& stage, int percent,
                  const OverlayScale& scale) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const OverlayPixels pixels;
    const int edge = scale.px(margin), inside = scale.px(padding);
    const int left = edge, right = pixels.width() - edge;
    std::vector<std::string> lines = wrapText(scale, title, right - left - 2 * inside);
    lines.push_back(percent < 0 ? stage : stage + " " + std::to_string(percent) + "%");
    const int bar = scale.px(barHeight);
    // Three gaps: above the text, between text and bar, below the bar. Two lines at 96 dpi give 24
    // + 8 + 18 = 50.
    const int height = int(lines.size()) * scale.lineHeight() + bar + 3 * inside;
    const int top = std::max(0, (pixels.height() - height) / 2);
    drawPanel(left, top, right, top + height);
    int y = top + inside;
    for (const std::string& line : lines) {
        drawText(scale, left + inside, y + scale.baseline(), line);
        y += scale.lineHeight();
    }
    y += inside;
    const int barLeft = left + inside, barRight = right - inside;
    glColor3f(0.3f, 0.3f, 0.3f);
    glRecti(barLeft, y, barRight, y + bar);
    if (percent > 0) {
        glColor3fv(progressBarRgb);
        // Multiplying before dividing keeps the fraction in integers: 37% of 200 pixels is 7400 /
        // 100 = 74.
        glRecti(barLeft, y, barLeft + (barRight - barLeft) * std::min(percent, 100) / 100, y + bar);
    }
}
