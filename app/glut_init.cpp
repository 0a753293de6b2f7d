#include "app/glut_init.h"

#include "platform/system.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

namespace {

// GLUT ends the process on every error of its own; only the fatal ones may do so here.
void onGlutError(const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (isToleratedGlutError(text))
        return;
    std::fprintf(stderr, "quor: GLUT: %s\n", text);
    endProcess(1);
}

} // namespace

bool isToleratedGlutError(const std::string& message) {
    return message.find("fghGetWindowProperty") != std::string::npos;
}

void initGlutOnce() {
    static bool done = false;
    if (!done) {
        int argc = 1;
        char name[] = "quor";
        char* argv[] = {name, nullptr};
        glutInitErrorFunc(onGlutError);
        glutInit(&argc, argv);
        done = true;
    }
}
