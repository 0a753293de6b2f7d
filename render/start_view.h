// Where the viewer's camera starts, applied once before the main loop; its turn rates and speed
// start at 0. The baker's preview of the scene looks from the same place.
#pragma once

#include <array>

inline constexpr std::array<float, 3> startPosition{-128.0f, 40.0f, 0.0f}; // x, y (up), z
inline constexpr float startYaw = 0;   // radians; 0 looks along +x, growing toward +z
inline constexpr float startPitch = 0; // radians; level

// The projection and the window's first client size, and the scale of a model in metres.
inline constexpr float startVerticalFov = 60; // degrees: the whole vertical angle
inline constexpr float nearPlane = 0.1f, viewDistance = 10000;
inline constexpr int startWindowWidth = 312, startWindowHeight = 213;
inline constexpr float viewerUnitsPerMetre = 40 / 1.7f; // the eye's height 40 is about 1.7 m
