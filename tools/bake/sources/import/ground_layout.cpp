#include "tools/bake/sources/import/ground_layout.h"
#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/sources/import/own_ground.h"

#include <algorithm>
#include <cmath>

std::vector<MeshTriangle> layoutShapes(const ImportedScene& scene, int ground, int farGround) {
    std::vector<MeshTriangle> shapes = scene.triangles;
    const std::vector<bool> fileGround = ownGround(shapes);
    std::vector<bool> isGround(shapes.size());
    double bodyArea = 0, groundArea = 0, farArea = 0;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        const MeshTriangle& tri = shapes[t];
        const float area = length(frontNormal(tri)) / 2;
        isGround[t] = fileGround[t] || tri.material == ground || tri.material == farGround;
        if (!isGround[t]) {
            bodyArea += area;
            for (const Vec3& p : tri.p) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        } else {
            (tri.material == farGround ? farArea : groundArea) += area;
        }
    }
    if (bodyArea <= 0 || groundArea + farArea <= 0)
        return shapes;
    const float near =
        static_cast<float>(std::min(1.0, std::sqrt(groundLumelShare * bodyArea / groundArea)));
    const float far = static_cast<float>(
        std::min<double>(near, std::sqrt(farGroundLumelShare * bodyArea / farArea)));
    // One centre for all, so that ground triangles that meet still meet: one chart.
    const Vec3 centre{(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        if (!isGround[t])
            continue;
        const float k = shapes[t].material == farGround ? far : near;
        for (Vec3& p : shapes[t].p)
            p = centre + (p - centre) * k;
    }
    return shapes;
}
