// GL state reads in one line, for tests that check what a unit left behind.
#pragma once

#include <GL/gl.h>

#include <array>

GLint glInteger(GLenum name);
bool glIsOn(GLenum capability);
std::array<GLfloat, 16> glMatrix(GLenum name); // column-major, as GL keeps it
