#include "tools/bake/sources/import/model_place.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float groundMarginUnits = 256;  // about 11 m of ground beyond the model
constexpr float groundTextureUnits = 128; // the ground's stones repeat this often
constexpr float farthestShare = 0.9f;     // of the view distance

float tanHalfVertical() {
    return std::tan(startVerticalFov * pi / 360);
}
float tanHalfHorizontal() {
    return tanHalfVertical() * startAspect;
}

// The least distance in x from the eye to the box's near face at which every corner is
// within the framed share of the view, for a box with lo.x = 0, standing on y = 0, around z = 0.
float framingDistance(Vec3 size) {
    float distance = 0;
    for (float dx : {0.0f, size.x})
        for (float y : {0.0f, size.y})
            for (float z : {-size.z / 2, size.z / 2}) {
                const float need =
                    std::max(std::fabs(y - startEyeHeight) / (tanHalfVertical() * framedShare),
                             std::fabs(z) / (tanHalfHorizontal() * framedShare));
                distance = std::max(distance, need - dx);
            }
    return distance;
}

float farthestCorner(Vec3 size) {
    const float d = framingDistance(size);
    const float x = d + size.x, y = std::max(startEyeHeight, size.y - startEyeHeight);
    return std::sqrt(x * x + y * y + size.z * size.z / 4);
}

std::string metres(float m) {
    char text[32];
    std::snprintf(text, sizeof text, m < 10 ? "%.2g m" : "%.0f m", m);
    return text;
}

void addGround(ModelGeometry& geometry, const Box& box) {
    ImportedScene& scene = geometry.scene;
    const float margin = std::max(groundMarginUnits, 0.25f * std::max(box.size().x, box.size().z));
    const float x0 = std::min(startEyeX, box.lo.x) - margin, x1 = box.hi.x + margin;
    const float z0 = std::min(0.0f, box.lo.z) - margin, z1 = std::max(0.0f, box.hi.z) + margin;
    MeshMaterial ground;
    ground.name = "ground";
    scene.materials.push_back(ground);
    geometry.sources.push_back({{1, 1, 1}, {}, true});
    const int material = static_cast<int>(scene.materials.size()) - 1;
    auto corner = [](float x, float z) { return Vec3{x, 0, z}; };
    const Vec3 quad[4] = {corner(x0, z0), corner(x1, z0), corner(x1, z1), corner(x0, z1)};
    // Clockwise as seen from above (+z is to the right of +x): (x0,z0) -> (x1,z0) -> (x1,z1).
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& o : order) {
        MeshTriangle tri;
        tri.material = material;
        for (int k = 0; k < 3; ++k) {
            tri.p[k] = quad[o[k]];
            tri.n[k] = {0, 1, 0};
            tri.uv[k] = {tri.p[k].x / groundTextureUnits, tri.p[k].z / groundTextureUnits};
        }
        scene.triangles.push_back(tri);
    }
}

} // namespace

void Box::add(Vec3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

Box boundingBox(const std::vector<MeshTriangle>& triangles) {
    Box box;
    for (const MeshTriangle& t : triangles)
        for (const Vec3& p : t.p)
            box.add(p);
    return box;
}

bool framedFromStart(const Box& box) {
    for (float x : {box.lo.x, box.hi.x})
        for (float y : {box.lo.y, box.hi.y})
            for (float z : {box.lo.z, box.hi.z}) {
                const float d = x - startEyeX;
                if (!(d > 0) || std::fabs(y - startEyeHeight) > d * tanHalfVertical() ||
                    std::fabs(z) > d * tanHalfHorizontal())
                    return false;
                const Vec3 eye{startEyeX, startEyeHeight, 0};
                if (length(Vec3{x, y, z} - eye) > viewDistance)
                    return false;
            }
    return true;
}

void placeModel(ModelGeometry& geometry, const PlaceOptions& options, const std::string& name,
                BakeLog& log) {
    ImportedScene& scene = geometry.scene;
    const Box box = boundingBox(scene.triangles);
    const Vec3 size = box.size();
    const float largest = std::max({size.x, size.y, size.z});
    float targetMetres = largest;
    if (options.sizeMetres > 0) {
        targetMetres = options.sizeMetres;
    } else if (largest < smallestPlausibleMetres) {
        targetMetres = walkableMetres;
        log.note(name + ": " + metres(largest) + " across, far smaller than a person: scaled to " +
                 metres(targetMetres) + " (--size METRES sets it)");
    }
    float scale = largest > 0 ? targetMetres / largest * viewerUnitsPerMetre : 1;
    // A model too large to see whole before the far plane is made smaller until it fits.
    if (farthestCorner(size * scale) > farthestShare * viewDistance) {
        float lo = 0, hi = scale;
        for (int i = 0; i < 60; ++i) {
            const float mid = (lo + hi) / 2;
            (farthestCorner(size * mid) > farthestShare * viewDistance ? hi : lo) = mid;
        }
        scale = lo;
        log.note(name + ": " + metres(targetMetres) +
                 " across, more than the viewer shows from its start: scaled to " +
                 metres(largest * scale / viewerUnitsPerMetre) + " (--size METRES sets it)");
    }
    const Vec3 scaled = size * scale;
    const float nearX = startEyeX + framingDistance(scaled);
    const Vec3 centre = (box.lo + box.hi) * 0.5f;
    // Model metres -> viewer units: scale about the box's centre, then move into place.
    auto place = [&](Vec3 p) {
        const Vec3 q = (p - centre) * scale;
        return Vec3{q.x + nearX + scaled.x / 2, q.y + scaled.y / 2, q.z};
    };
    for (MeshTriangle& t : scene.triangles)
        for (Vec3& p : t.p)
            p = place(p);
    for (MeshLight& light : scene.lights) {
        light.position = place(light.position);
        // Falloff per metre of the model -> per metre of the viewer's (a model made larger or
        // smaller keeps its lamps' reach in proportion).
        const float k = viewerUnitsPerMetre / scale;
        light.linear *= k;
        light.quadratic *= k * k;
    }
    scene.metresPerUnit = 1 / viewerUnitsPerMetre;
    if (options.ground)
        addGround(geometry, boundingBox(scene.triangles));
}
