// The free-look camera: keys to motion with inertia, then projection and view.
#pragma once

#include <array>
#include <cstdint>

using KeyTable = std::array<std::int32_t, 256>; // 1 while the virtual key is held

struct Camera {
    std::array<float, 3> camPos{}; // x, y (up), z
    std::array<float, 3> camVel{}; // pitch rate, yaw rate, forward speed
    std::array<float, 3> camRot{}; // pitch, yaw, unused
};

// Turns and tilts the camera by one pass of held keys with frame time factor t (stepCamera's
// turn, after its move).
void turnCamera(Camera& camera, const KeyTable& keys, std::int32_t t);

// Moves the camera by one pass of held keys with frame time factor t.
void stepCamera(Camera& camera, const KeyTable& keys, std::int32_t t);

// Turns the view straight by a pointer move of (dx, dy) pixels: right turns right, up looks up.
// The pitch stays within the keys' limits; a pitch the keys carried past a limit is not pushed
// further, nor pulled back by a move that does not lead away from it.
void lookByPointer(Camera& camera, int dx, int dy);

// Perspective and view of the camera into the projection matrix; leaves modelview current.
void applyView(const Camera& camera, double aspect);

// stepCamera, then perspective and view into the projection matrix; leaves modelview current.
void updateCamera(Camera& camera, const KeyTable& keys, double aspect, std::int32_t t);
