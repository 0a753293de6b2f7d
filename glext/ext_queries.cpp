// Asking the driver what it offers: the extension list, one extension, a multisample format.
#include "glext/ext_queries.h"
#include "glext/thunk_calls.h"
#include "platform/pixel_format_arb.h"
#include "platform/winapi.h"

#include <GL/gl.h>

#include <array>
#include <vector>

// Answers extension queries from one space-separated string, taken from GL or from a source set in
// its place. The list and the word test read that string afresh on each call. The multisample
// search goes on only if the word test and an entry-point lookup succeed; it then asks the driver
// for a format through callByName and leaves its finding in these two variables.
bool arbMultisampleSupported = false;
std::int32_t arbMultisampleFormat = 0;

namespace {

const char* glExtensionString() {
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

ExtensionStringSource extensionSource = nullptr;

// The extension string up to its zero byte; false without a current context.
bool readExtensions(std::string* text) {
    const char* s = extensionSource ? extensionSource() : glExtensionString();
    if (!s)
        return false;
    *text = s;
    return true;
}

std::int32_t addressOf(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Pair k keeps its value at index 2k - 1, so 2 * 10 - 1 = 19; a pair inserted earlier in the list
// shifts it.
constexpr int kSamplesValueIndex = 19; // the value of pair 10, WGL_SAMPLES_ARB

// Ten name and value pairs fill 20 words, and a 0 in the place of a name ends the list. The
// stencil's 0 is a value, so it ends nothing.
std::array<std::int32_t, 22> multisampleAttributes() {
    return {WGL_DRAW_TO_WINDOW_ARB,
            1,
            WGL_SUPPORT_OPENGL_ARB,
            1,
            WGL_ACCELERATION_ARB,
            WGL_FULL_ACCELERATION_ARB,
            WGL_COLOR_BITS_ARB,
            24,
            WGL_ALPHA_BITS_ARB,
            8,
            WGL_DEPTH_BITS_ARB,
            16,
            WGL_STENCIL_BITS_ARB,
            0,
            WGL_DOUBLE_BUFFER_ARB,
            1,
            WGL_SAMPLE_BUFFERS_ARB,
            1,
            WGL_SAMPLES_ARB,
            4,
            0,
            0};
}

} // namespace

ExtensionStringSource setExtensionStringSource(ExtensionStringSource source) {
    ExtensionStringSource previous = extensionSource;
    extensionSource = source;
    return previous;
}

std::string getExtensionList() {
    std::string text;
    if (!readExtensions(&text))
        return {};
    std::string lines;
    // A space grows to two characters, so twice the length is enough without reallocating.
    lines.reserve(text.size() * 2);
    for (char c : text) {
        if (c == ' ')
            lines += "\r\n";
        else
            lines += c;
    }
    return lines;
}

bool isExtensionSupported(const std::string& name) {
    std::string text;
    if (!readExtensions(&text))
        return false;
    // The added spaces let the first and last words match too, and keep GL_ARB_multi from matching
    // inside GL_ARB_multisample.
    return (" " + text + " ").find(" " + name + " ") != std::string::npos;
}

bool initMultisample(std::int32_t, std::int32_t, std::int32_t hdc, std::int32_t) {
    // Looked up here first because callByName shows a message box when the name has no entry
    // point.
    if (!isExtensionSupported("GL_ARB_multisample") ||
        procWord(wglGetProcAddress("wglChoosePixelFormatARB")) == 0) {
        arbMultisampleSupported = false;
        return false;
    }
    auto intAttributes = multisampleAttributes();
    std::array<float, 22> floatAttributes{};
    std::int32_t format = 0;
    std::int32_t count = 0;
    // Pointers travel as 32-bit words to locals that outlive both calls; the 1 asks for one format
    // at most, as format has room for one.
    const auto arguments = [&] {
        return std::vector<std::int32_t>{hdc,
                                         addressOf(intAttributes.data()),
                                         addressOf(floatAttributes.data()),
                                         1,
                                         addressOf(&format),
                                         addressOf(&count)};
    };

    callByName("wglChoosePixelFormatARB", arguments());
    if (count >= 1) { // the first try does not look at the call's result
        arbMultisampleSupported = true;
        arbMultisampleFormat = format;
        return true;
    }
    intAttributes[kSamplesValueIndex] = 2;
    const std::int32_t result = callByName("wglChoosePixelFormatARB", arguments());
    if (result != 0 && count >= 1) {
        arbMultisampleSupported = true;
        arbMultisampleFormat = format;
        return true;
    }
    return arbMultisampleSupported;
}
