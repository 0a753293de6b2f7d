#include "tools/bake/light/ray_targets.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// A triangle's corners in one order whichever way it winds: a surface's two sides share it.
using CornerKey = std::array<float, 9>;

CornerKey cornerKey(const MeshTriangle& tri) {
    std::array<Vec3, 3> corners{tri.p[0], tri.p[1], tri.p[2]};
    std::sort(corners.begin(), corners.end(), [](Vec3 a, Vec3 b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    CornerKey key;
    for (int k = 0; k < 3; ++k) // + 0: -0 and 0, equal corners, hash alike
        for (int a = 0; a < 3; ++a)
            key[3 * k + a] = component(corners[k], a) + 0.0f;
    return key;
}

std::uint64_t hashOf(const CornerKey& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (float f : key) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h ^ h >> 29;
}

} // namespace

RayTargets rayTargets(const Model& scene, const BakeContext& context) {
    const std::size_t count = scene.triangles.size();
    // Per triangle, on all threads: its key and whether rays can meet it at all.
    std::vector<CornerKey> keys(count);
    std::vector<std::uint64_t> hashes(count);
    std::vector<std::uint8_t> opaque(count);
    constexpr std::size_t run = 4096;
    parallelFor((count + run - 1) / run, context, [&](std::size_t r) {
        for (std::size_t t = r * run; t < std::min(count, (r + 1) * run); ++t) {
            const MeshTriangle& tri = scene.triangles[t];
            const int material = tri.material;
            // Glass lets light through.
            opaque[t] = !(material >= 0 && material < static_cast<int>(scene.materials.size()) &&
                          scene.materials[material].opacity < 0.5f) &&
                        length(frontNormal(tri)) != 0;
            keys[t] = cornerKey(tri);
            hashes[t] = hashOf(keys[t]);
        }
    });

    // In triangle order: a triangle facing away from the last target of its corners, which
    // has no back yet, becomes that back; any other becomes a target, the last of its corners.
    // Open addressing over the hashes, each slot the last target of some corners.
    RayTargets out;
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(2 * count, 16));
    std::vector<std::int32_t> lastTarget(slots, -1);
    for (std::size_t t = 0; t < count; ++t) {
        if (!opaque[t])
            continue;
        std::size_t slot = hashes[t] & (slots - 1);
        while (lastTarget[slot] >= 0 && keys[out.sides[lastTarget[slot]].first] != keys[t])
            slot = (slot + 1) & (slots - 1);
        if (lastTarget[slot] >= 0) {
            auto& sides = out.sides[lastTarget[slot]];
            if (sides.second < 0 && dot(frontNormal(scene.triangles[t]),
                                        frontNormal(scene.triangles[sides.first])) < 0) {
                sides.second = static_cast<int>(t);
                continue;
            }
        }
        lastTarget[slot] = static_cast<std::int32_t>(out.sides.size());
        out.sides.push_back({static_cast<int>(t), -1});
    }
    return out;
}

std::vector<int> RayTargets::fronts() const {
    std::vector<int> out(sides.size());
    for (std::size_t t = 0; t < sides.size(); ++t)
        out[t] = sides[t].first;
    return out;
}

LightRays::LightRays(const Model& model, const BakeContext& context)
    : targets(rayTargets(model, context)),
      scene(model.triangles, targets.fronts(), context.threads) {}
