/*
 * Returns GL state queries by value; a name that GL rejects leaves the zero set beforehand.
 */
#include "tests/support/gl_state.h"

GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool glIsOn(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

std::array<GLfloat, 16> glMatrix(GLenum name) {
    std::array<GLfloat, 16> m{};
    glGetFloatv(name, m.data());
    return m;
}
