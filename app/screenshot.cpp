/*
 * Saves the frame just drawn as a PNG named by date and time. saveScreenshot reads the back
 * buffer, so it has to run with the GL context current and before SwapBuffers, as FrmMain::runPass
 * does; the pixels are then flipped, stripped of alpha and written under the first free name. The
 * outcome goes to standard error and back to the caller, which shows it as a notice.
 */
#include "app/screenshot.h"

#include "platform/png_writer.h"
#include "platform/system.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int lastNumber = 9999;

// GL's rows run bottom to top; a PNG's top to bottom. RGBA in, RGB out.
std::vector<std::uint8_t> topDownRgb(const std::vector<std::uint8_t>& rgbaBottomUp, int width,
                                     int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // For height 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
        const std::uint8_t* from = &rgbaBottomUp[std::size_t(height - 1 - y) * width * 4];
        std::uint8_t* to = &rgb[std::size_t(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            std::memcpy(to + 3 * x, from + 4 * x, 3);
        }
    }
    return rgb;
}

} // namespace

std::string screenshotFileName(const std::tm& when, int number) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string("quor-") + stamp;
    // The first picture of a second has no number; the next one ends in "-2.png".
    if (number > 1) {
        name += "-" + std::to_string(number);
    }
    return name + ".png";
}

bool writeNewScreenshot(const std::string& folder, const std::tm& when, int width, int height,
                        const std::uint8_t* rgbTopDown, std::string& path, std::string& error) {
    for (int number = 1; number <= lastNumber; ++number) {
        path = joinPath(folder, screenshotFileName(when, number));
        const NewPng result = writeNewPng(path, width, height, rgbTopDown, error);
        // Only a taken name moves on to the next number; another failure ends the search with path
        // still naming the file.
        if (result != NewPng::nameTaken) {
            return result == NewPng::written;
        }
    }
    // An empty path tells the caller that the names ran out, not that a write failed.
    path.clear();
    return false;
}

namespace {

std::string told(std::string outcome) {
    std::fprintf(stderr, "quor: %s\n", outcome.c_str());
    return outcome;
}

} // namespace

std::string saveScreenshot(const std::string& folder, int width, int height) {
    if (width <= 0 || height <= 0)
        return told("no picture saved: the window has no client area");
    if (folder.empty())
        return told("no picture saved: there is no folder to save it in");
    // Rows of four bytes need no pack alignment.
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    std::string path;
    std::string error;
    if (local && writeNewScreenshot(folder, *local, width, height,
                                    topDownRgb(rgba, width, height).data(), path, error))
        return told("picture saved as " + path);
    if (path.empty())
        return told("no picture saved: every name for this second is taken in " + folder);
    return told("cannot save the picture " + path + ": " + error);
}
