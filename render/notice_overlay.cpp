#include "render/notice_overlay.h"

#include "render/overlay_text.h"

#include <vector>

namespace {

constexpr int margin = 6;
constexpr int padding = 4;
// The frame-rate text's baseline is 10 pixels above the lower edge: the panel ends above it.
constexpr int fpsRowHeight = 22;

} // namespace

void drawNotices(std::span<const std::string> notices) {
    if (notices.empty()) {
        return;
    }
    const OverlayPixels pixels;
    const int textRoom = pixels.width() - 2 * (margin + padding);
    std::vector<std::string> lines;
    for (const std::string& notice : notices) {
        for (std::string& line : wrapText(notice, textRoom)) {
            lines.push_back(std::move(line));
        }
    }
    const int bottom = pixels.height() - fpsRowHeight;
    const int top = bottom - static_cast<int>(lines.size()) * overlayLineHeight - 2 * padding;
    drawPanel(margin, top, pixels.width() - margin, bottom);
    int y = top + padding;
    for (const std::string& line : lines) {
        drawText(margin + padding, y + overlayBaseline, line);
        y += overlayLineHeight;
    }
}
