// The scene's triangles in world space, wound for the viewer, grouped by base texture.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/sources/courtyard/face.h"

#include <vector>

struct Triangle {
    Vec3 a, b, c;    // clockwise as seen from the side the face's normal points to
    Vec2 sa, sb, sc; // chart coordinates of the corners
    int face;        // index into the face list
};

// Fans every polygon of every face; faces with a lower texture id come first and the order of
// faces is otherwise kept, so the vertex stream has one run per base texture. The triangles do
// not depend on the number of threads.
std::vector<Triangle> triangulate(const std::vector<Face>& faces, const BakeContext& context = {});
