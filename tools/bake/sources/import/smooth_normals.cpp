#include "tools/bake/sources/import/smooth_normals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

// More different normals than this at one vertex or around one position is no surface a model
// is made of: those corners keep their face's normal, so that the work stays linear.
constexpr std::size_t crowded = 256;
// Faces whose normals are this close are one flat surface (the triangles of one polygon).
constexpr float sameNormal = 0.99999f;

constexpr unsigned none = std::numeric_limits<unsigned>::max();

bool finite(const aiVector3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The vertices with one position and one normal, taken together.
struct Entry {
    aiVector3D position, normal;
    float vertices = 0;
    unsigned next = none; // the next entry of the same cell
};

struct Cell {
    unsigned first = none;
    std::size_t entries = 0;
};

} // namespace

std::vector<aiVector3D> smoothNormals(const aiMesh& mesh, float maxAngleDegrees) {
    const std::size_t corners = std::size_t(mesh.mNumFaces) * 3;
    std::vector<aiVector3D> out(corners);
    if (!mesh.mVertices || !mesh.mFaces)
        return out;
    // Assimp's distance within which two positions are one.
    aiVector3D lo(1e10f), hi(-1e10f);
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const aiVector3D& p = mesh.mVertices[i];
        if (!finite(p))
            continue;
        lo = aiVector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = aiVector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const float radius = (hi - lo).Length() * 1e-4f;
    if (!(radius > 0) || !std::isfinite(radius))
        return out;
    const float angle = std::clamp(maxAngleDegrees, 0.0f, 175.0f);
    const float limit = angle >= 175 ? -2.0f : std::cos(angle * 0.0174532925f);

    // The triangles' normals, and the corners of each vertex.
    std::vector<aiVector3D> faceNormal(mesh.mNumFaces);
    std::vector<unsigned> first(std::size_t(mesh.mNumVertices) + 1, 0);
    std::vector<char> valid(mesh.mNumFaces, 0);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3 || !face.mIndices ||
            std::any_of(face.mIndices, face.mIndices + 3, [&](unsigned i) {
                return i >= mesh.mNumVertices || !finite(mesh.mVertices[i]);
            }))
            continue;
        const aiVector3D& p0 = mesh.mVertices[face.mIndices[0]];
        const aiVector3D& p1 = mesh.mVertices[face.mIndices[1]];
        const aiVector3D& p2 = mesh.mVertices[face.mIndices[2]];
        const aiVector3D normal = ((p1 - p0) ^ (p2 - p0)).NormalizeSafe();
        faceNormal[f] = finite(normal) ? normal : aiVector3D();
        valid[f] = 1;
        for (int k = 0; k < 3; ++k)
            ++first[face.mIndices[k] + 1];
    }
    for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        first[v + 1] += first[v];
    std::vector<unsigned> cornersOf(first.back());
    {
        std::vector<unsigned> at(first.begin(), first.end() - 1);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            if (valid[f])
                for (unsigned k = 0; k < 3; ++k)
                    cornersOf[at[mesh.mFaces[f].mIndices[k]]++] = 3 * f + k;
    }

    // Cells twice the radius wide: the positions near one lie in at most 2 x 2 x 2 of them. A
    // cell's number packs its three coordinates, each at most 5002.
    const float cell = 2 * radius;
    auto cellOf = [&](float v, float from) {
        return static_cast<std::uint64_t>(std::floor((v - from) / cell) + 1);
    };
    auto cellKey = [](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
        return x | y << 21 | z << 42;
    };
    std::unordered_map<std::uint64_t, Cell> cells;
    cells.reserve(mesh.mNumVertices);

    // Each vertex once for each different normal of its faces; the vertices of one position
    // and normal taken together.
    std::vector<Entry> entries;
    std::vector<unsigned> cornerEntry(corners, none);
    std::vector<unsigned> normalsHere; // entries of this vertex
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        normalsHere.clear();
        const aiVector3D& p = mesh.mVertices[v];
        for (unsigned i = first[v]; i < first[v + 1]; ++i) {
            const unsigned corner = cornersOf[i];
            const aiVector3D& n = faceNormal[corner / 3];
            const auto same = std::find_if(normalsHere.begin(), normalsHere.end(), [&](unsigned e) {
                return entries[e].normal * n >= sameNormal;
            });
            if (same != normalsHere.end()) {
                cornerEntry[corner] = *same;
                continue;
            }
            if (normalsHere.size() >= crowded)
                continue;
            Cell& c = cells[cellKey(cellOf(p.x, lo.x), cellOf(p.y, lo.y), cellOf(p.z, lo.z))];
            unsigned e = c.first;
            for (std::size_t seen = 0; e != none && seen < crowded; e = entries[e].next, ++seen)
                if (entries[e].position == p && entries[e].normal == n)
                    break;
            if (e == none || !(entries[e].position == p && entries[e].normal == n)) {
                e = static_cast<unsigned>(entries.size());
                entries.push_back({p, n, 0, c.first});
                c.first = e;
                ++c.entries;
            }
            entries[e].vertices += 1;
            normalsHere.push_back(e);
            cornerEntry[corner] = e;
        }
    }

    std::vector<aiVector3D> smooth(entries.size());
    std::vector<const Cell*> near;
    for (unsigned e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        const aiVector3D& p = entry.position;
        near.clear();
        std::size_t count = 0;
        for (auto x = cellOf(p.x - radius, lo.x); x <= cellOf(p.x + radius, lo.x); ++x)
            for (auto y = cellOf(p.y - radius, lo.y); y <= cellOf(p.y + radius, lo.y); ++y)
                for (auto z = cellOf(p.z - radius, lo.z); z <= cellOf(p.z + radius, lo.z); ++z) {
                    const auto found = cells.find(cellKey(x, y, z));
                    if (found != cells.end()) {
                        near.push_back(&found->second);
                        count += found->second.entries;
                    }
                }
        if (count > crowded) {
            smooth[e] = entry.normal;
            continue;
        }
        aiVector3D sum;
        for (const Cell* c : near)
            for (unsigned other = c->first; other != none; other = entries[other].next) {
                const Entry& o = entries[other];
                if ((o.position - p).SquareLength() < radius * radius &&
                    (other == e || o.normal * entry.normal >= limit))
                    sum += o.normal * o.vertices;
            }
        smooth[e] = sum.NormalizeSafe();
    }
    for (std::size_t c = 0; c < corners; ++c)
        out[c] = cornerEntry[c] != none ? smooth[cornerEntry[c]] : faceNormal[c / 3];
    return out;
}
