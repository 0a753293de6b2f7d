/*
 * Wraps the notices to the viewport's width, then stacks the lines on a panel whose lower edge is
 * fixed, so more text moves its top upwards.
 */
#include "render/notice_overlay.h"

#include "render/overlay_text.h"

#include <vector>

namespace {

constexpr int margin = 6;
constexpr int padding = 4;
// The frame-rate text's baseline is 10 pixels above the lower edge: the panel ends above it.
constexpr int fpsRowHeight = 22;

} // namespace

void drawNotices(std::span<const std::string> notices, const OverlayScale& scale) {
    if (notices.empty()) {
        return;
    }
    const OverlayPixels pixels;
    const int edge = scale.px(margin), inside = scale.px(padding);
    const int textRoom = pixels.width() - 2 * (edge + inside);
    // All wrapping is done first because the panel's top depends on the number of lines.
    std::vector<std::string> lines;
    for (const std::string& notice : notices) {
        for (std::string& line : wrapText(scale, notice, textRoom)) {
            lines.push_back(std::move(line));
        }
    }
    // With a viewport 480 high at 96 dpi, two lines give a bottom of 458 and a top of 458 - 24 - 8
    // = 426.
    const int bottom = pixels.height() - scale.px(fpsRowHeight);
    const int top = bottom - static_cast<int>(lines.size()) * scale.lineHeight() - 2 * inside;
    drawPanel(edge, top, pixels.width() - edge, bottom);
    int y = top + inside;
    for (const std::string& line : lines) {
        drawText(scale, edge + inside, y + scale.baseline(), line);
        y += scale.lineHeight();
    }
}
