#include "tools/bake/light/ray_targets.h"

#include <algorithm>
#include <array>
#include <map>

RayTargets rayTargets(const Model& scene) {
    RayTargets out;
    std::map<std::array<float, 9>, int> byCorners;
    for (std::size_t t = 0; t < scene.triangles.size(); ++t) {
        const MeshTriangle& tri = scene.triangles[t];
        const int material = tri.material;
        if (material >= 0 && material < static_cast<int>(scene.materials.size()) &&
            scene.materials[material].opacity < 0.5f)
            continue; // glass lets light through
        const Vec3 normal = frontNormal(tri);
        if (length(normal) == 0)
            continue;
        std::array<Vec3, 3> corners{tri.p[0], tri.p[1], tri.p[2]};
        std::sort(corners.begin(), corners.end(), [](Vec3 a, Vec3 b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        std::array<float, 9> key;
        for (int k = 0; k < 3; ++k) {
            key[3 * k] = corners[k].x;
            key[3 * k + 1] = corners[k].y;
            key[3 * k + 2] = corners[k].z;
        }
        auto it = byCorners.find(key);
        if (it != byCorners.end()) {
            auto& sides = out.sides[it->second];
            if (sides.second < 0 && dot(normal, frontNormal(scene.triangles[sides.first])) < 0) {
                sides.second = static_cast<int>(t);
                continue;
            }
        }
        byCorners[key] = static_cast<int>(out.sides.size());
        out.triangles.push_back(tri);
        out.sides.push_back({static_cast<int>(t), -1});
    }
    return out;
}
