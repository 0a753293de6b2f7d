// The screen's framebuffer configurations as the X server describes them, in one request.
//
// Asking the GL library for each attribute of each configuration costs a system call per
// attribute (the dispatching library checks for a fork on every call): thousands at start-up.
// The server's one GLXGetFBConfigs reply holds every attribute of every configuration.
#pragma once

#include "platform/linux/glx_pixel_format_match.h"

#include <X11/Xlib.h>

#include <vector>

struct ServerFbConfig {
    int id = 0; // GLX_FBCONFIG_ID, by which the GL library finds the same configuration
    FramebufferTraits traits;
};

// The configurations in the server's order; empty when the server does not answer.
std::vector<ServerFbConfig> serverFbConfigs(Display* display, int screen);
