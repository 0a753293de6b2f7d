/*
 * Shrinks ground triangles in a copy of the model's, leaving the body as it is. A first pass sorts
 * triangles into body, near and far ground by their centroids and sums each part's area; the
 * factors come from those sums, and a second pass applies them.
 */
#include "tools/bake/sources/import/ground_layout.h"
#include "tools/bake/charts/chart_grow.h"
#include "tools/bake/sources/import/own_ground.h"

#include <algorithm>
#include <cmath>

namespace {

enum class Part { body, near, far };

} // namespace

std::vector<MeshTriangle> layoutShapes(const Model& scene, const Placement& placement) {
    std::vector<MeshTriangle> shapes = scene.triangles;
    const std::vector<bool> fileGround = ownGround(shapes);
    const Box& near = placement.nearGround;
    std::vector<Part> part(shapes.size(), Part::body);
    double area[3] = {0, 0, 0};
    Box body;
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        const MeshTriangle& tri = shapes[t];
        // The sign check keeps a negative ground index from matching a triangle whose material is
        // negative too.
        if (fileGround[t] || (tri.material == placement.ground && placement.ground >= 0)) {
            const Vec3 c = (tri.p[0] + tri.p[1] + tri.p[2]) * (1.0f / 3);
            const bool inside =
                c.x >= near.lo.x && c.x <= near.hi.x && c.z >= near.lo.z && c.z <= near.hi.z;
            part[t] = inside ? Part::near : Part::far;
        } else {
            for (const Vec3& p : tri.p)
                body.add(p);
        }
        area[static_cast<int>(part[t])] += length(frontNormal(tri)) / 2;
    }
    const double bodyArea = area[0], nearArea = area[1], farArea = area[2];
    // Without a body there is neither a measure nor a centre to scale by.
    if (!(bodyArea > 0) || nearArea + farArea <= 0)
        return shapes;
    auto factor = [&](double lumels, double groundArea) {
        // Area goes with the square of the scale: near ground of 1600 beside a body of 100 gives
        // sqrt(4 * 100 / 1600) = 0.5, leaving an area of 400. Ground is never enlarged.
        return groundArea > 0 ? std::min(1.0, std::sqrt(lumels * bodyArea / groundArea)) : 1.0;
    };
    const float nearScale = static_cast<float>(factor(nearGroundLumels, nearArea));
    const float farScale =
        std::min(nearScale, static_cast<float>(factor(farGroundLumels, farArea)));
    // One centre for all, so that ground triangles that meet and share a scale still meet.
    const Vec3 centre{(body.lo.x + body.hi.x) / 2, 0, (body.lo.z + body.hi.z) / 2};
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        if (part[t] == Part::body)
            continue;
        const float k = part[t] == Part::near ? nearScale : farScale;
        for (Vec3& p : shapes[t].p)
            p = centre + (p - centre) * k;
    }
    return shapes;
}
