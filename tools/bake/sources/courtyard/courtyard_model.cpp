/*
 * Turns the place's faces and their triangles into the model to bake. Materials, lamps and chart
 * sizes are set first; then the triangles are copied in parallel, each taking its normal, texture
 * axes and chart from the face it indexes.
 */
#include "tools/bake/sources/courtyard/courtyard_model.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>

Model courtyardModel(const Place& place, const std::vector<Triangle>& triangles,
                     const BakeContext& context) {
    Model model;
    // The order must match BaseTexture, since a face's textureId serves below as the material
    // index.
    for (const char* name : {"wall", "ground", "roof"}) {
        MeshMaterial& material = model.materials.emplace_back();
        material.name = name;
        material.textureId = static_cast<int>(model.materials.size()) - 1;
    }
    model.lights = place.lights;
    model.charts.extent = chartExtents(place.faces);
    model.triangles.resize(triangles.size());
    model.charts.chart.resize(triangles.size());
    model.charts.corners.resize(triangles.size());
    constexpr std::size_t runTriangles = 16384;
    // Rounds up to whole runs: 40000 triangles make three, the last from 32768 to 39999. The
    // arrays already have their full size, so the runs write separate slots without a lock.
    parallelFor((triangles.size() + runTriangles - 1) / runTriangles, context, [&](std::size_t r) {
        const std::size_t end = std::min(triangles.size(), (r + 1) * runTriangles);
        for (std::size_t t = r * runTriangles; t < end; ++t) {
            const Triangle& from = triangles[t];
            const Face& face = place.faces[from.face];
            MeshTriangle& to = model.triangles[t];
            to.p[0] = from.a;
            to.p[1] = from.b;
            to.p[2] = from.c;
            for (int k = 0; k < 3; ++k) {
                to.n[k] = face.normal;
                // Measured from the world origin, so the pattern runs on across coplanar faces
                // with the same axes and repeat.
                to.uv[k] = {dot(to.p[k], face.sAxis) / face.texWorldS,
                            dot(to.p[k], face.tAxis) / face.texWorldT};
            }
            to.material = face.textureId;
            model.charts.chart[t] = from.face;
            model.charts.corners[t] = {from.sa, from.sb, from.sc};
        }
    });
    return model;
}
