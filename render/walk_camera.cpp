#include "render/walk_camera.h"

#include "platform/keys.h"

#include <algorithm>
#include <cmath>

namespace {

// The free-look camera's inertia in time: its speed keeps 0.55 of itself per 10 ms pass.
const double speedTimeConstant = 0.010 / -std::log(0.55); // seconds
constexpr double gravity = 9.81 * unitsPerMetre;          // per second squared
// A move of the body in one piece is less than this, so no wall is passed between two looks.
constexpr double longestMove = wallDistance / 2;
constexpr int mostPieces = 1000;

bool held(const KeyTable& keys, int key) {
    return keys[key] != 0;
}

// The forward speed the keys ask for.
double wantedSpeed(const KeyTable& keys) {
    const double pace = held(keys, vkShift) ? runSpeed : walkSpeed;
    double wanted = 0;
    if (held(keys, vkUp) || held(keys, 'W'))
        wanted += pace;
    if (held(keys, vkDown) || held(keys, 'S'))
        wanted -= pace;
    return wanted;
}

// The speed that approaches `wanted` over `seconds`, and the distance covered meanwhile: exact
// for the exponential approach, so that any split of a second into frames goes as far.
double approach(double& speed, double wanted, double seconds) {
    const double kept = std::exp(-seconds / speedTimeConstant);
    const double distance = wanted * seconds + (speed - wanted) * speedTimeConstant * (1 - kept);
    speed = wanted + (speed - wanted) * kept;
    return distance;
}

// Feet to the floor under the eye: up a step at once, down at a fall's pace.
void followFloor(Vector3& eye, Walker& walker, const CollisionGrid& grid, double seconds) {
    const double feet = eye.y - eyeHeight;
    const std::optional<float> floor = grid.floorBelow(eye.x, eye.z, float(feet + stepHeight));
    if (!floor) {
        walker.fallSpeed = 0; // nothing below: the eye stays where it is
        return;
    }
    if (*floor >= feet) {
        eye.y = float(*floor + eyeHeight);
        walker.fallSpeed = 0;
        return;
    }
    const double fallen = walker.fallSpeed * seconds + gravity * seconds * seconds / 2;
    walker.fallSpeed += gravity * seconds;
    if (feet - fallen <= *floor) {
        eye.y = float(*floor + eyeHeight);
        walker.fallSpeed = 0;
    } else {
        eye.y = float(eye.y - fallen);
    }
}

} // namespace

void stepWalker(Camera& camera, Walker& walker, const KeyTable& keys, std::int32_t t,
                std::int32_t milliseconds, const CollisionGrid* grid) {
    const double seconds = std::max(0, milliseconds) / 1000.0;
    const double wanted = wantedSpeed(keys);
    const double yaw = camera.camRot[1]; // the move uses the yaw of the previous pass
    const bool collide = grid != nullptr && !walker.flying;
    Vector3 eye{camera.camPos[0], camera.camPos[1], camera.camPos[2]};

    const double reach = std::max(std::fabs(walker.speed), std::fabs(wanted)) * seconds;
    const int pieces = collide ? std::clamp(int(std::ceil(reach / longestMove)), 1, mostPieces) : 1;
    const double piece = seconds / pieces;
    for (int k = 0; k < pieces; ++k) {
        const double distance = approach(walker.speed, wanted, piece);
        eye.x = float(eye.x + std::cos(yaw) * distance);
        eye.z = float(eye.z + std::sin(yaw) * distance);
        if (collide) {
            const double feet = eye.y - eyeHeight;
            grid->pushOut(eye, {float(wallDistance), float(feet + stepHeight), eye.y});
            followFloor(eye, walker, *grid, piece);
        }
    }
    if (!collide) {
        walker.fallSpeed = 0;
        const double climb = (held(keys, vkShift) ? runSpeed : walkSpeed) * seconds;
        if (held(keys, vkSubtract) || held(keys, vkPrior))
            eye.y = float(eye.y + climb);
        if (held(keys, vkAdd) || held(keys, vkNext))
            eye.y = float(eye.y - climb);
    }
    camera.camPos = {eye.x, eye.y, eye.z};
    turnCamera(camera, keys, t);
}
