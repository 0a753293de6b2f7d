// GL state that the form sets outside the per-frame path.
#pragma once

// Clear colour, smooth shading, depth test with GL_LEQUAL, culling of front faces.
void applyFixedGlState();

// Viewport, 60 degree perspective and identity modelview for a client size, and the aspect.
// A height of 0 keeps the previous aspect, viewport and projection.
void resizeView(int width, int height, double& aspect);

// The largest client size that the current context draws: its viewport limit, and no more than
// a 32-bit process can hold buffers for.
struct MaxViewSize {
    int width, height;
};
MaxViewSize maxViewSize();

// The menu commands: toggle GL_LIGHTING, and polygon mode between lines and fill.
void setLighting(bool on);
void setWireframe(bool on);
