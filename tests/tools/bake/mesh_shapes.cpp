/*
 * Builds plain triangle lists for chart layout and light, in which every triangle is clockwise
 * seen from its front. Flat shapes pass through addQuad, which splits a quad into two triangles,
 * and the local triangle function derives their normals from the corner order, so reversing the
 * corners is what turns a face round. The sphere alone replaces those normals with smooth ones.
 * Nothing is shared between calls, and the rough ground takes its heights from a hash of the
 * vertex indices, so equal arguments give equal meshes.
 */
#include "tests/tools/bake/mesh_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

MeshTriangle triangle(Vec3 a, Vec3 b, Vec3 c, int material) {
    MeshTriangle t;
    t.p[0] = a;
    t.p[1] = b;
    t.p[2] = c;
    // The order c - a, then b - a makes the normal face the viewer who sees a, b, c clockwise:
    // (0,0,0), (1,0,0), (1,0,1) gives (0,1,0), up. Corners on one line would leave a zero vector
    // to normalize.
    Vec3 n = normalize(cross(c - a, b - a));
    t.n[0] = t.n[1] = t.n[2] = n;
    t.material = material;
    return t;
}

float hashUnit(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    // Dropping 8 bits leaves 24, which a float holds exactly, so the division by 2^24 gives at
    // least 0 and always less than 1.
    return (h >> 8) * (1.0f / 16777216.0f);
}

} // namespace

void addQuad(std::vector<MeshTriangle>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material) {
    // Both halves keep the quad's winding and share the edge a-c. A quad that is not flat folds
    // along that edge, each half with its own normal.
    out.push_back(triangle(a, b, c, material));
    out.push_back(triangle(a, c, d, material));
}

void addRect(std::vector<MeshTriangle>& out, Vec3 origin, Vec3 u, Vec3 v, Vec3 facing,
             int material) {
    Vec3 a = origin, b = origin + u, c = origin + u + v, d = origin + v;
    // This cross product is the normal that triangle would compute. For u along +x and v along +z
    // it points up, so a `facing` of (0,1,0) keeps the order and (0,-1,0) reverses it.
    if (dot(cross(c - a, b - a), facing) > 0)
        addQuad(out, a, b, c, d, material);
    else
        addQuad(out, d, c, b, a, material);
}

// lo must be below hi on every axis: swapping one axis mirrors the box and turns its faces inside
// out.
void addBox(std::vector<MeshTriangle>& out, Vec3 lo, Vec3 hi, int material, bool inward) {
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        if (inward)
            addQuad(out, d, c, b, a, material);
        else
            addQuad(out, a, b, c, d, material);
    };
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    // Each clockwise as seen from outside.
    quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}); // top
    quad({x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}); // bottom
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}); // z0
    quad({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}); // z1
    quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}); // x0
    quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}); // x1
}

std::vector<MeshTriangle> sphere(Vec3 centre, float radius, int levels) {
    const float g = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Vec3> v = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0},
                           {0, -1, g}, {0, 1, g}, {0, -1, -g}, {0, 1, -g},
                           {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    for (Vec3& p : v)
        p = normalize(p);
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int l = 0; l < levels; ++l) {
        // An edge belongs to two faces that run along it in opposite directions. The sorted key
        // lets the second face find the first one's midpoint, so the vertex is made once per
        // level.
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end())
                return it->second;
            // Pushing the midpoint out to unit length rounds the shape. The entries of v stay unit
            // directions, so they can later serve as both positions and normals.
            v.push_back(normalize(v[a] + v[b]));
            return mid[key] = static_cast<int>(v.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (auto [a, b, c] : f) {
            int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one keep the parent's winding, so each level
            // multiplies the faces by 4: 20, 80, 320, 1,280.
            next.push_back({a, ab, ca});
            next.push_back({b, bc, ab});
            next.push_back({c, ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = std::move(next);
    }
    std::vector<MeshTriangle> out;
    for (auto [a, b, c] : f) {
        // The faces above are counter-clockwise from outside: reversed to clockwise.
        MeshTriangle t =
            triangle(centre + v[a] * radius, centre + v[c] * radius, centre + v[b] * radius, 0);
        // Replaces the flat normal with one per corner, in the same a, c, b order as the positions
        // above, so that shading runs smoothly across faces.
        t.n[0] = v[a];
        t.n[1] = v[c];
        t.n[2] = v[b];
        out.push_back(t);
    }
    return out;
}

std::vector<MeshTriangle> grid(int n, float size, float roughness, float height) {
    const float cell = size / n;
    auto at = [&](int i, int j) {
        float y = height;
        // Border vertices stay at `height`, so the outline is flat. Inner ones depend on i and j
        // alone, so all quads that meet at a vertex agree on it and no cracks open.
        if (roughness > 0 && i > 0 && j > 0 && i < n && j < n)
            y += (hashUnit(static_cast<std::uint32_t>(i * 7919 + j * 104729)) * 2 - 1) * roughness *
                 cell;
        return Vec3{i * cell - size / 2, y, j * cell - size / 2};
    };
    std::vector<MeshTriangle> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            addQuad(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return out;
}

std::vector<MeshTriangle> strip(float length, float width, int n) {
    std::vector<MeshTriangle> out;
    for (int i = 0; i < n; ++i) {
        // One quad's x1 and the next one's x0 come from the same formula, so neighbours meet
        // without a gap.
        float x0 = length * i / n, x1 = length * (i + 1) / n;
        addQuad(out, {x0, 0, 0}, {x1, 0, 0}, {x1, 0, width}, {x0, 0, width});
    }
    return out;
}

std::vector<MeshTriangle> roomWithDoorAndWindow() {
    std::vector<MeshTriangle> t;
    // The ground spans x -6..14 and z -7..13, which puts the room at its middle.
    addRect(t, {-6, 0, -7}, {20, 0, 0}, {0, 0, 20}, {0, 1, 0});
    // The -x wall around a window at y 1..2.2, z 2..4.
    addBox(t, {-0.2f, 0, -0.2f}, {0, 1, 6.2f});
    addBox(t, {-0.2f, 2.2f, -0.2f}, {0, 3, 6.2f});
    addBox(t, {-0.2f, 1, -0.2f}, {0, 2.2f, 2});
    addBox(t, {-0.2f, 1, 4}, {0, 2.2f, 6.2f});
    // The -z wall around a door at x 3..4.2, up to 2.1.
    addBox(t, {0, 0, -0.2f}, {3, 3, 0});
    addBox(t, {4.2f, 0, -0.2f}, {8, 3, 0});
    addBox(t, {3, 2.1f, -0.2f}, {4.2f, 3, 0});
    // The two x walls run the full outer depth and take the corners. The z walls fit between them,
    // so the boxes touch without overlapping.
    addBox(t, {8, 0, -0.2f}, {8.2f, 3, 6.2f});
    addBox(t, {0, 0, 6}, {8, 3, 6.2f});
    addBox(t, {-0.2f, 3, -0.2f}, {8.2f, 3.2f, 6.2f});
    return t;
}
