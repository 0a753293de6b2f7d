/*
 * Chooses the opening view for a set of points and writes it out as scene settings text. The eye
 * stands off the low-x side of their bounding box, centred in z at a fixed height, facing +x. Each
 * trial distance is re-aimed before its fit is tested, so distance and pitch are settled together.
 */
#include "tools/bake/start_pose.h"

#include "scene/scene_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float nearestMetres = 0.5f; // from the model's front, beyond the walls' reach
// The viewer's pitch keys stop at 1.5; its view rises sin(pitch) per unit ahead.
constexpr float steepestPitch = 1.45f;

// The elevation of the view that centres the points, as seen from the eye.
float centredElevation(const std::vector<Vec3>& points, Vec3 eye) {
    float low = pi, high = -pi;
    for (const Vec3& p : points) {
        const float elevation = std::atan2(p.y - eye.y, p.x - eye.x);
        low = std::min(low, elevation), high = std::max(high, elevation);
    }
    // The slope is sin(pitch), so the limit as an angle is atan(sin(1.45)), about 0.78 radians or
    // just under 45 degrees.
    const float steepest = std::atan(std::sin(steepestPitch));
    return std::clamp((low + high) / 2, -steepest, steepest);
}

// Whether every point is within the framed share of the view's half angles.
bool framed(const std::vector<Vec3>& points, Vec3 eye, float elevation) {
    const float tanV = std::tan(startVerticalFov * pi / 360) * framedShare;
    const float tanH = std::tan(startVerticalFov * pi / 360) * startAspect * framedShare;
    const Vec3 forward{std::cos(elevation), std::sin(elevation), 0};
    const Vec3 up{-std::sin(elevation), std::cos(elevation), 0};
    for (const Vec3& point : points) {
        const Vec3 p = point - eye;
        const float depth = dot(p, forward);
        // Written as a negation so that a NaN depth is rejected along with points level with or
        // behind the eye.
        if (!(depth > 0) || std::fabs(dot(p, up)) > depth * tanV || std::fabs(p.z) > depth * tanH)
            return false;
    }
    return true;
}

std::string number(float value) {
    char text[32];
    // Gives the shortest text that reads back as the same float, whatever the locale.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace

StartView framedStartView(const std::vector<Vec3>& points) {
    Box box;
    for (const Vec3& p : points)
        box.add(p);
    const float centreZ = (box.lo.z + box.hi.z) / 2;
    const auto eyeAt = [&](float distance) {
        return Vec3{box.lo.x - distance, startEyeHeight, centreZ};
    };
    const auto fits = [&](float distance) {
        return framed(points, eyeAt(distance), centredElevation(points, eyeAt(distance)));
    };
    float near = nearestMetres * viewerUnitsPerMetre, far = near;
    // May end at viewDistance or beyond without a fit; that distance is then used.
    while (!fits(far) && far < viewDistance)
        far *= 2;
    if (!fits(near)) {
        // Once doubling has found a fit, far stays on a fitting distance and near on a failing
        // one, so the result is taken from far.
        for (int i = 0; i < 40; ++i) {
            const float mid = (near + far) / 2;
            (fits(mid) ? far : near) = mid;
        }
        near = far;
    }
    StartView view;
    view.eye = eyeAt(near);
    // Solves sin(pitch) = tan(elevation); the clamp in centredElevation keeps the tangent within
    // asin's domain.
    view.pitch = std::asin(std::tan(centredElevation(points, view.eye)));
    return view;
}

NamedFile sceneSettingsOf(const StartView& view) {
    const std::string text = "start " + number(view.eye.x) + " " + number(view.eye.y) + " " +
                             number(view.eye.z) + " " + number(view.yaw) + " " +
                             number(view.pitch) + "\nwalk on\n";
    return {sceneSettingsFile, std::vector<std::uint8_t>(text.begin(), text.end())};
}
