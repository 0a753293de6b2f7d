#include "render/camera.h"

#include "platform/keys.h"
#include "render/start_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

// The camera's letter keys; Page Up and keypad minus rise, Page Down and keypad plus sink.
constexpr int vkA = 'A';
constexpr int vkD = 'D';
constexpr int vkQ = 'Q';
constexpr int vkS = 'S';
constexpr int vkW = 'W';
constexpr int vkZ = 'Z';

// Slots of camVel and camRot.
constexpr int pitchSlot = 0;
constexpr int yawSlot = 1;
constexpr int speedSlot = 2;

constexpr double speedLimit = 50;
constexpr double turnLimit = 20;
constexpr double pitchLimit = 1.5;
constexpr double speedDamping = 0.55;
constexpr double turnDamping = 0.5;
constexpr double climbPerTick = 1.5;
constexpr double radiansPerPixel = 0.004;

bool held(const KeyTable& keys, int key) {
    return keys[key] != 0;
}

// Every camera value is stored as float32; each step computes in float64 from the stored
// values and rounds once, when it stores.
float stored(double value) {
    return static_cast<float>(value);
}

} // namespace

void turnCamera(Camera& camera, const KeyTable& keys, std::int32_t t) {
    float& yawRate = camera.camVel[yawSlot];
    float& pitchRate = camera.camVel[pitchSlot];
    float& yaw = camera.camRot[yawSlot];
    float& pitch = camera.camRot[pitchSlot];
    const double ticks = t;

    if (held(keys, vkLeft) || held(keys, vkA)) {
        yawRate = stored(yawRate - ticks / 20);
        if (yawRate < -turnLimit) {
            yawRate = stored(-turnLimit);
        }
    }
    if (held(keys, vkRight) || held(keys, vkD)) {
        yawRate = stored(yawRate + ticks / 20);
        if (yawRate > turnLimit) {
            yawRate = stored(turnLimit);
        }
    }
    yawRate = stored(yawRate * turnDamping);
    yaw = stored(static_cast<double>(yaw) + yawRate);

    // The pitch limit holds the angle, before this pass's rate is added, and only while the
    // key of that direction is held.
    if (held(keys, vkQ)) {
        pitchRate = stored(pitchRate + 0.75 * ticks / 12);
        if (pitch > pitchLimit) {
            pitch = stored(pitchLimit);
        }
    }
    if (held(keys, vkZ)) {
        pitchRate = stored(pitchRate - 0.75 * ticks / 12);
        if (pitch < -pitchLimit) {
            pitch = stored(-pitchLimit);
        }
    }
    pitchRate = stored(pitchRate * turnDamping);
    pitch = stored(static_cast<double>(pitch) + pitchRate);
}

void stepCamera(Camera& camera, const KeyTable& keys, std::int32_t t) {
    float& speed = camera.camVel[speedSlot];
    const float yaw = camera.camRot[yawSlot];
    const double ticks = t;

    const std::array<float, 3> oldPos = camera.camPos;
    std::array<float, 3> newPos{};
    newPos[1] = oldPos[1];

    if (held(keys, vkUp) || held(keys, vkW)) {
        speed = stored(speed + speedLimit * ticks / 10);
        if (speed > speedLimit) {
            speed = stored(speedLimit);
        }
    }
    if (held(keys, vkDown) || held(keys, vkS)) {
        speed = stored(speed - speedLimit * ticks / 10);
        if (speed < -speedLimit) {
            speed = stored(-speedLimit);
        }
    }
    speed = stored(speed * speedDamping);

    // The move uses the yaw of the previous pass; this pass's turn follows.
    newPos[0] = stored(oldPos[0] + std::cos(static_cast<double>(yaw)) * speed);
    newPos[2] = stored(oldPos[2] + std::sin(static_cast<double>(yaw)) * speed);

    turnCamera(camera, keys, t);

    // Both start from the old height, so with both directions held the camera sinks.
    if (held(keys, vkSubtract) || held(keys, vkPrior)) {
        newPos[1] = stored(oldPos[1] + climbPerTick * ticks);
    }
    if (held(keys, vkAdd) || held(keys, vkNext)) {
        newPos[1] = stored(oldPos[1] - climbPerTick * ticks);
    }

    camera.camPos = newPos;
}

void lookByPointer(Camera& camera, int dx, int dy) {
    float& yaw = camera.camRot[yawSlot];
    float& pitch = camera.camRot[pitchSlot];
    yaw = stored(yaw + dx * radiansPerPixel);
    const double turned = pitch - dy * radiansPerPixel; // screen y grows downwards
    if (dy < 0 && turned > pitchLimit) {
        pitch = stored(std::max<double>(pitch, pitchLimit));
    } else if (dy > 0 && turned < -pitchLimit) {
        pitch = stored(std::min<double>(pitch, -pitchLimit));
    } else {
        pitch = stored(turned);
    }
}

void updateCamera(Camera& camera, const KeyTable& keys, double aspect, std::int32_t t) {
    stepCamera(camera, keys, t);
    applyView(camera, aspect);
}

void applyView(const Camera& camera, double aspect) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(startVerticalFov, aspect, nearPlane, viewDistance);

    // The whole viewing transform lives in the projection matrix; the look direction is not
    // normalised and the centre is not rounded to float32.
    const double eyeX = camera.camPos[0];
    const double eyeY = camera.camPos[1];
    const double eyeZ = camera.camPos[2];
    const double yaw = camera.camRot[yawSlot];
    const double pitch = camera.camRot[pitchSlot];
    gluLookAt(eyeX, eyeY, eyeZ, eyeX + std::cos(yaw), eyeY + std::sin(pitch), eyeZ + std::sin(yaw),
              0, 1, 0);

    glMatrixMode(GL_MODELVIEW);
}
