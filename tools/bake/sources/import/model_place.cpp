#include "tools/bake/sources/import/model_place.h"
#include "tools/bake/sources/import/own_ground.h"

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
    std::snprintf(text, sizeof text, m < 100 ? "%.3g m" : "%.0f m", m);
    return text;
}

MeshTriangle groundTriangle(int material, Vec3 a, Vec3 b, Vec3 c) {
    MeshTriangle tri;
    tri.material = material;
    tri.p[0] = a;
    tri.p[1] = b;
    tri.p[2] = c;
    for (int k = 0; k < 3; ++k) {
        tri.n[k] = {0, 1, 0};
        tri.uv[k] = {tri.p[k].x / groundTextureUnits, tri.p[k].z / groundTextureUnits};
    }
    return tri;
}

// The ground that the body's shadow may reach, and the start position: in x and z.
Box nearGround(const Box& body) {
    const float margin = std::max(
        {groundMarginUnits, 0.25f * std::max(body.size().x, body.size().z), body.size().y});
    Box near;
    near.lo = {std::min(startEyeX, body.lo.x) - margin, 0, std::min(0.0f, body.lo.z) - margin};
    near.hi = {body.hi.x + margin, 0, std::max(0.0f, body.hi.z) + margin};
    return near;
}

// Our ground: the near rectangle, and around it to the far plane all round.
void addGround(ModelGeometry& geometry, Placement& placement) {
    Model& scene = geometry.scene;
    MeshMaterial ground;
    ground.name = "ground";
    scene.materials.push_back(ground);
    geometry.sources.push_back({{1, 1, 1}, {}, true});
    placement.ground = static_cast<int>(scene.materials.size()) - 1;
    const Box& near = placement.nearGround;
    const float x0 = near.lo.x, x1 = near.hi.x, z0 = near.lo.z, z1 = near.hi.z;
    const float fx0 = std::min(x0, startEyeX - viewDistance);
    const float fx1 = std::max(x1, startEyeX + viewDistance);
    const float fz0 = std::min(z0, -viewDistance), fz1 = std::max(z1, viewDistance);
    // Clockwise as seen from above (+z is to the right of +x): (x0,z0) -> (x1,z0) -> (x1,z1).
    auto quad = [&](float a0, float a1, float b0, float b1) {
        if (!(a1 > a0) || !(b1 > b0))
            return;
        const Vec3 c[4] = {{a0, 0, b0}, {a1, 0, b0}, {a1, 0, b1}, {a0, 0, b1}};
        scene.triangles.push_back(groundTriangle(placement.ground, c[0], c[1], c[2]));
        scene.triangles.push_back(groundTriangle(placement.ground, c[0], c[2], c[3]));
    };
    quad(x0, x1, z0, z1);
    quad(fx0, fx1, fz0, z0);
    quad(fx0, fx1, z1, fz1);
    quad(fx0, x0, z0, z1);
    quad(x1, fx1, z0, z1);
}

} // namespace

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

Placement placeModel(ModelGeometry& geometry, const PlaceOptions& options, const std::string& name,
                     BakeLog& log) {
    Model& scene = geometry.scene;
    const std::vector<bool> fileGround = ownGround(scene.triangles);
    std::vector<MeshTriangle> body;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t)
        if (!fileGround[t])
            body.push_back(scene.triangles[t]);
    Placement placement;
    placement.ownGround = body.size() < scene.triangles.size();
    const Box box = boundingBox(body);
    // Metres of the model per metre as read: the unit asked for, or for a file without units
    // one that makes its size plausible (unless --size says the size anyway).
    float unit = 1;
    const float largestRead = std::max({box.size().x, box.size().y, box.size().z});
    std::optional<LengthUnit> guess;
    if (!options.unit && !geometry.unitDeclared && !(options.sizeMetres > 0))
        guess = plausibleUnit(largestRead);
    if (options.unit) {
        unit = unitMetres(*options.unit) / geometry.fileUnitMetres;
    } else if (guess) {
        unit = unitMetres(*guess);
        log.note(name + ": " + metres(largestRead) + " across in metres, more than anything a " +
                 "person walks around, in a file without units: read in " + unitWord(*guess) +
                 ", " + metres(largestRead * unit) + " (--unit m|cm|mm|in|ft sets it)");
    }
    const Vec3 size = box.size() * unit;
    placement.readMetres = size;
    const float largest = largestRead * unit;
    float targetMetres = largest;
    if (options.sizeMetres > 0) {
        targetMetres = options.sizeMetres;
    } else if (largest < smallestPlausibleMetres) {
        targetMetres = walkableMetres;
        log.note(name + ": " + metres(largest) + " across, far smaller than a person: scaled to " +
                 metres(targetMetres) + " (--size METRES sets it)");
    }
    // Viewer units per metre of the model.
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
    placement.shownMetres = scaled * (1 / viewerUnitsPerMetre);
    const float nearX = startEyeX + framingDistance(scaled);
    const Vec3 centre = (box.lo + box.hi) * 0.5f;
    const float perRead = unit * scale; // viewer units per metre as read
    // Model metres -> viewer units: scale about the body's centre, then move into place.
    auto place = [&](Vec3 p) {
        const Vec3 q = (p - centre) * perRead;
        return Vec3{q.x + nearX + scaled.x / 2, q.y + scaled.y / 2, q.z};
    };
    for (MeshTriangle& t : scene.triangles)
        for (Vec3& p : t.p)
            p = place(p);
    for (MeshLight& light : scene.lights) {
        light.position = place(light.position);
        // Falloff per metre as read -> per metre of the viewer's (a model made larger or
        // smaller keeps its lamps' reach in proportion).
        const float k = viewerUnitsPerMetre / perRead;
        light.falloff.linear *= k;
        light.falloff.quadratic *= k * k;
    }
    scene.metresPerUnit = 1 / viewerUnitsPerMetre;
    Box placed;
    placed.lo = place(box.lo);
    placed.hi = place(box.hi);
    placement.nearGround = nearGround(placed);
    if (placement.ownGround)
        splitGround(scene.triangles, fileGround, placement.nearGround.lo, placement.nearGround.hi);
    else if (options.ground)
        addGround(geometry, placement);
    return placement;
}
