// The camera of a scene at a person's scale (Scene.txt's `walk on`): the keys of the free-look
// camera at a person's pace, measured in time rather than in passes, and, while walking, walls
// that stop the eye and floors that carry it. Turning and looking are the free-look camera's.
#pragma once

#include "render/camera.h"
#include "render/start_view.h"
#include "scene/collision_grid.h"

#include <cstdint>

// A person's measures in scene units: the eye stands at the start view's height above the floor.
inline constexpr double unitsPerMetre = viewerUnitsPerMetre;
inline constexpr double eyeHeight = startPosition[1];
inline constexpr double walkSpeed = 1.5 * unitsPerMetre; // per second
inline constexpr double runSpeed = 4.0 * unitsPerMetre;  // per second, Shift held
inline constexpr double wallDistance = 0.25 * unitsPerMetre;
inline constexpr double stepHeight = 0.4 * unitsPerMetre;

struct Walker {
    double speed = 0;     // forward, units per second
    double fallSpeed = 0; // downward, units per second
    bool flying = false;  // no walls nor floors; Page Up and Down rise and sink
};

// Moves the camera by `milliseconds` of held keys (frame time factor t for the turn). Without
// a grid (a scene of no triangles) walking goes as flying does, at the eye's height.
void stepWalker(Camera& camera, Walker& walker, const KeyTable& keys, std::int32_t t,
                std::int32_t milliseconds, const CollisionGrid* grid);
