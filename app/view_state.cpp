#include "app/view_state.h"

#include "render/start_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

void applyFixedGlState() {
    glClearColor(0.1f, 0.2f, 0.5f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The scene is wound so that the faces meant to be seen are the back faces.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
}

void resizeView(int width, int height, double& aspect) {
    if (height == 0) {
        return; // no client area: nothing sensible to divide by
    }
    aspect = static_cast<double>(width) / static_cast<double>(height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(startVerticalFov, aspect, nearPlane, viewDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

MaxViewSize maxViewSize() {
    constexpr GLint maxViewSide = 8192; // 256 MiB per buffer still fits a 32-bit process
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    const auto side = [](GLint limit) {
        return limit > 0 && limit < maxViewSide ? limit : maxViewSide;
    };
    return {side(dims[0]), side(dims[1])};
}

void setLighting(bool on) {
    if (on) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
}

void setWireframe(bool on) {
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}
