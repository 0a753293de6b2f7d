/*
 * Totals the triangles a scene would draw, by counting each mesh once up front and then adding
 * those counts for each node of the tree that uses the mesh. The walk keeps its own stack rather
 * than recursing, and gives up early once the total passes the caller's bound.
 */
#include "tools/bake/sources/import/triangle_count.h"

#include <assimp/scene.h>

#include <vector>

namespace {

std::uint64_t meshTriangles(const aiMesh& mesh) {
    if (!mesh.mFaces)
        return 0;
    std::uint64_t count = 0;
    // Points and lines are left out before the unsigned subtraction, which would wrap for a single
    // index; a quad adds 2.
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        if (mesh.mFaces[f].mNumIndices >= 3)
            count += mesh.mFaces[f].mNumIndices - 2;
    return count;
}

} // namespace

std::uint64_t sceneTriangles(const aiScene& scene, std::uint64_t bound) {
    if (!scene.mRootNode || !scene.mMeshes)
        return 0;
    std::vector<std::uint64_t> perMesh(scene.mNumMeshes);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        perMesh[m] = scene.mMeshes[m] ? meshTriangles(*scene.mMeshes[m]) : 0;
    // The same depth limit as the walk over the nodes, and a bound on the nodes visited, so
    // that a tree looping back ends.
    constexpr std::uint64_t maxVisits = 1u << 24;
    struct Visit {
        const aiNode* node;
        int depth;
    };
    std::vector<Visit> pending{{scene.mRootNode, 0}};
    std::uint64_t count = 0, visits = 0;
    // The bound is tested between nodes, so a result above it says only that the scene is too
    // large, not by how much.
    while (!pending.empty() && count <= bound && ++visits <= maxVisits) {
        const Visit visit = pending.back();
        pending.pop_back();
        const aiNode& node = *visit.node;
        // Indices past the mesh list are ignored. A mesh of 12 triangles under three nodes adds
        // 36.
        for (unsigned i = 0; i < node.mNumMeshes && node.mMeshes; ++i)
            if (node.mMeshes[i] < scene.mNumMeshes)
                count += perMesh[node.mMeshes[i]];
        if (visit.depth >= 256 || !node.mChildren)
            continue;
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            if (node.mChildren[i])
                pending.push_back({node.mChildren[i], visit.depth + 1});
    }
    return count;
}
