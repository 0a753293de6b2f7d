/*
 * Decides which triangles need to be seen from behind and appends a reversed copy of each.
 * Openness is judged for a whole connected piece by how many of its welded edges have a single
 * triangle, so one hole can make all of a body's triangles open. The copies go after the
 * originals, whose indices don't change.
 */
#include "tools/bake/sources/import/two_sided.h"
#include "tools/bake/sources/import/pieces.h"

#include <cstdint>
#include <unordered_map>

std::vector<bool> openPieces(const std::vector<MeshTriangle>& triangles, double openShare) {
    const std::size_t n = triangles.size();
    const WeldedCorners welded = weldCorners(triangles);
    std::unordered_map<std::uint64_t, int> edges; // welded edge -> triangles on it
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            ++edges[edgeKey(welded.point[t * 3 + k], welded.point[t * 3 + (k + 1) % 3])];
    std::vector<std::pair<double, double>> pieces(welded.pieces); // edges, open edges
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k) {
            // Each of an edge's triangles adds its share, so that every edge counts once.
            const int count =
                edges[edgeKey(welded.point[t * 3 + k], welded.point[t * 3 + (k + 1) % 3])];
            pieces[welded.piece[t]].first += 1.0 / count;
            pieces[welded.piece[t]].second += count == 1;
        }
    std::vector<bool> open(n);
    for (std::size_t t = 0; t < n; ++t) {
        // A lone triangle has 3 open edges of 3 and is open; a closed tetrahedron has 0 of 6 and
        // is not. A cube short of one triangle has 3 of 18, well over a hundredth.
        const auto& piece = pieces[welded.piece[t]];
        open[t] = piece.second > openShare * piece.first;
    }
    return open;
}

std::size_t addBackSides(Model& scene) {
    const std::vector<bool> open = openPieces(scene.triangles);
    const std::size_t n = scene.triangles.size();
    // Kept apart until the loop ends, since growing scene.triangles here could leave `front`
    // dangling.
    std::vector<MeshTriangle> backs;
    for (std::size_t t = 0; t < n; ++t) {
        const MeshTriangle& front = scene.triangles[t];
        const bool twoSided = front.material >= 0 &&
                              front.material < static_cast<int>(scene.materials.size()) &&
                              scene.materials[front.material].twoSided;
        if (!twoSided && !open[t])
            continue;
        MeshTriangle back = front;
        for (int k = 0; k < 3; ++k) {
            // Corners 0, 1, 2 are taken from 0, 2, 1, which reverses the winding; normal and uv
            // move with their corner.
            const int from = (3 - k) % 3;
            back.p[k] = front.p[from];
            back.n[k] = -front.n[from];
            back.uv[k] = front.uv[from];
        }
        backs.push_back(back);
    }
    scene.triangles.insert(scene.triangles.end(), backs.begin(), backs.end());
    return backs.size();
}
