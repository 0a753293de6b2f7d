#include "render/fps_overlay.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The value as a person reads it: the shortest decimal form that gives the same number back.
std::string shortestFixed(double value) {
    char buffer[400]; // the widest fixed form of a double (about 1e308) fits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Rounds the decimal digits "integer.fraction" to one decimal, half away from zero, and joins
// them with the separator; "#0.0": at least one digit before it, exactly one after it.
std::string oneDecimal(std::string_view digits, char decimalPoint) {
    const std::size_t point = std::min(digits.find('.'), digits.size());
    const std::string_view fraction = digits.substr(std::min(point + 1, digits.size()));
    // The value in tenths, as digits.
    std::string tenths(digits.substr(0, point));
    tenths.push_back(fraction.empty() ? '0' : fraction[0]);
    if (fraction.size() > 1 && fraction[1] >= '5') {
        std::size_t i = tenths.size();
        while (i > 0 && tenths[i - 1] == '9') {
            tenths[--i] = '0';
        }
        if (i == 0) {
            tenths.insert(tenths.begin(), '1'); // 9.95 becomes 10.0
        } else {
            ++tenths[i - 1];
        }
    }
    if (tenths.size() < 2) {
        tenths.insert(tenths.begin(), '0');
    }
    tenths.insert(tenths.end() - 1, decimalPoint);
    return tenths;
}

} // namespace

std::string fpsText(double fps, char decimalPoint) {
    std::string text = "fps ";
    if (!std::isfinite(fps)) {
        // The frame timer never produces these; show them rather than digits of nothing.
        return text + (std::isnan(fps) ? "nan" : fps > 0 ? "inf" : "-inf");
    }
    const bool negative = std::signbit(fps);
    std::string number = oneDecimal(shortestFixed(negative ? -fps : fps), decimalPoint);
    // A negative value that rounds to zero shows no sign.
    if (negative && number.find_first_of("123456789") != std::string::npos) {
        number.insert(number.begin(), '-');
    }
    return text + number;
}

void drawFps(double fps, const OverlayScale& scale) {
    static const char decimalPoint = localeDecimalPoint();

    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);

    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    // The lower right corner, then 50 pixels left and 10 up.
    glRasterPos2f(1, 1);
    glBitmap(0, 0, 0, 0, GLfloat(-scale.px(50)), GLfloat(scale.px(10)), nullptr);

    for (const char c : fpsText(fps, decimalPoint)) {
        glutBitmapCharacter(scale.font(), static_cast<unsigned char>(c));
    }

    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
