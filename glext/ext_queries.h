// Where the extension queries read the driver's extension string.
#pragma once

// Returns the current context's extension string, or null without one. The default asks GL;
// tests set another. Returns the previous source; null restores GL.
using ExtensionStringSource = const char* (*)();
ExtensionStringSource setExtensionStringSource(ExtensionStringSource source);
