// The process's one connection to the X server, shared by the window, the popup menu,
// the message box and the GLX context.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

// Opened on first use; null when no display can be opened.
Display* x11Display();

// The display's framebuffer configurations; pixel format k is element k - 1.
// Returns the count and stores the list (owned by the layer) in *configs.
int glxConfigs(GLXFBConfig** configs);

// True when the window's 32-bit property of that type holds the value (in its first item only,
// with firstOnly; among the first 1024 otherwise).
bool x11PropertyHolds(::Window window, Atom property, Atom type, long value, bool firstOnly);
