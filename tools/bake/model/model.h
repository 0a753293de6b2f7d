// A model to bake, in the viewer's frame: its triangles, materials and lights, read from a file
// or made by the standard scene. What lightmap layout, light and the scene files work on.
#pragma once

#include "render/start_view.h"
#include "tools/bake/core/vec3.h"
#include "tools/bake/model/falloff.h"

#include <array>
#include <string>
#include <vector>

// One triangle of the model: corners clockwise as seen from the side that is drawn, with
// the file's (or made) normals and the base texture's coordinates.
struct MeshTriangle {
    Vec3 p[3];
    Vec3 n[3];
    Vec2 uv[3];
    int material = 0; // index into Model::materials
};

struct MeshMaterial {
    std::string name;
    Vec3 albedo{0.8f, 0.8f, 0.8f}; // mean linear colour of the surface, for bounced light
    Vec3 emissive;                 // linear radiance given off, 0 for none
    float opacity = 1;             // below 0.5 light passes through (glass)
    bool twoSided = false;         // the file asks for both sides to be drawn
    int textureId = 0;             // base texture id in the viewer's Textures.txt
};

enum class MeshLightKind { point, spot, directional };

struct MeshLight {
    MeshLightKind kind = MeshLightKind::point;
    Vec3 position;                      // point and spot
    Vec3 direction{0, -1, 0};           // spot and directional: where the light goes
    Vec3 color{1, 1, 1};                // linear, intensity included
    Falloff falloff;                    // point and spot: d in metres
    float innerCone = 0, outerCone = 0; // spot: half angles in radians
};

// Charts that a source lays out itself, one per planar piece (the standard scene's faces): each
// triangle's chart and its corners in the chart's plane, in world units from the chart's lower
// corner, and each chart's extent.
struct SuppliedCharts {
    std::vector<int> chart;                   // per triangle
    std::vector<std::array<Vec2, 3>> corners; // per triangle
    std::vector<Vec2> extent;                 // per chart
};

struct Model {
    std::vector<MeshTriangle> triangles; // two-sided surfaces already hold both sides
    std::vector<MeshMaterial> materials;
    std::vector<MeshLight> lights; // a file's own are used on request
    float metresPerUnit = 1 / viewerUnitsPerMetre;
    SuppliedCharts charts; // none: the baker lays the charts out
};

// The box from lo to hi; empty (lo above hi) until a point is added.
struct Box {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    void add(Vec3 p);
    Vec3 size() const { return hi - lo; }
};

// The box round the triangles' corners.
Box boundingBox(const std::vector<MeshTriangle>& triangles);

// The front normal of a triangle whose corners are clockwise seen from the front, scaled by
// twice its area.
Vec3 frontNormal(const MeshTriangle& triangle);

// The weights (b1, b2) of corners 1 and 2 at the point of the triangle nearest p in its plane,
// kept inside the triangle along each weight.
Vec2 cornerWeights(const MeshTriangle& triangle, Vec3 p);
