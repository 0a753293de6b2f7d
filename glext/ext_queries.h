// Asking the driver what it offers: the extension list, one extension, a multisample format.
// Part of the extension module's interface; the viewer's start-up chooses its pixel format
// without them.
#pragma once

#include <cstdint>
#include <string>

// The current context's extension string with every space turned into "\r\n"; empty without a
// current context.
std::string getExtensionList();
// Whether name is a whole word of the current context's extension string.
bool isExtensionSupported(const std::string& name);
// Looks for a 4-sample, then a 2-sample pixel format for the device context hdc through
// wglChoosePixelFormatARB; the finding goes to the two variables below.
bool initMultisample(std::int32_t unused1, std::int32_t unused2, std::int32_t hdc,
                     std::int32_t unused4);
extern bool arbMultisampleSupported;
extern std::int32_t arbMultisampleFormat;

// Returns the current context's extension string, or null without one. The default asks GL;
// tests set another. Returns the previous source; null restores GL.
using ExtensionStringSource = const char* (*)();
ExtensionStringSource setExtensionStringSource(ExtensionStringSource source);
