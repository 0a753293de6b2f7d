// The one GLUT facility the viewer uses is the overlay's bitmap font, which needs GLUT
// initialised.
#pragma once

#include <string>

// Initialises GLUT once, on the display named by DISPLAY.
void initGlutOnce();

// True for a GLUT error that leaves the font usable: a window property of the desktop that
// cannot be read (a window manager that has exited leaves a stale record behind).
bool isToleratedGlutError(const std::string& message);
