// A model read from a file, in the viewer's frame: what lightmap layout and baking work on.
#pragma once

#include "render/start_view.h"
#include "tools/bake/core/vec3.h"
#include "tools/bake/model/falloff.h"

#include <string>
#include <vector>

// One triangle of the model: corners clockwise as seen from the side that is drawn, with
// the file's (or made) normals and the base texture's coordinates.
struct MeshTriangle {
    Vec3 p[3];
    Vec3 n[3];
    Vec2 uv[3];
    int material = 0; // index into ImportedScene::materials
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

struct ImportedScene {
    std::vector<MeshTriangle> triangles; // two-sided surfaces already hold both sides
    std::vector<MeshMaterial> materials;
    std::vector<MeshLight> lights; // the file's own lights, used on request
    float metresPerUnit = 1 / viewerUnitsPerMetre;
};
