#include "tools/bake/sources/import/start_pose.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_set>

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
        if (!(depth > 0) || std::fabs(dot(p, up)) > depth * tanV || std::fabs(p.z) > depth * tanH)
            return false;
    }
    return true;
}

// Fixed places, fewer than the maths has: the last bits of sin and atan differ between the
// systems' libraries, and both systems' bakers write the same file.
std::string number(float value, int places) {
    char text[48];
    char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places).ptr;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    std::string shown(text, end);
    return shown == "-0" ? "0" : shown;
}

// The points without repeats.
std::vector<Vec3> distinctPoints(const std::vector<Vec3>& points) {
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Hash {
        std::size_t operator()(const std::array<std::uint32_t, 3>& k) const {
            return (k[0] * 0x9e3779b97f4a7c15ULL) ^ (k[1] * 0xc2b2ae3d27d4eb4fULL) ^
                   (k[2] * 0x165667b19e3779f9ULL);
        }
    };
    std::unordered_set<std::array<std::uint32_t, 3>, Hash> seen;
    seen.reserve(points.size());
    std::vector<Vec3> out;
    for (const Vec3& p : points)
        if (seen.insert({bits(p.x), bits(p.y), bits(p.z)}).second)
            out.push_back(p);
    return out;
}

} // namespace

StartView framedStartView(const std::vector<Vec3>& all) {
    if (all.empty())
        return {{startEyeX, startEyeHeight, 0}};
    // Each point once: the search below passes over them some fifty times.
    const std::vector<Vec3> points = distinctPoints(all);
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
    while (!fits(far) && far < viewDistance)
        far *= 2;
    if (!fits(near)) {
        for (int i = 0; i < 40; ++i) {
            const float mid = (near + far) / 2;
            (fits(mid) ? far : near) = mid;
        }
        near = far;
    }
    StartView view;
    view.eye = eyeAt(near);
    view.pitch = std::asin(std::tan(centredElevation(points, view.eye)));
    return view;
}

std::string sceneSettingsText(const StartView& view) {
    // A thousandth of a unit is 0.04 mm; a ten-thousandth of a radian, a pixel's fiftieth.
    return "start " + number(view.eye.x, 3) + " " + number(view.eye.y, 3) + " " +
           number(view.eye.z, 3) + " " + number(view.yaw, 4) + " " + number(view.pitch, 4) +
           "\nwalk on\n";
}
