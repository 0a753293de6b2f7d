// The triangles a scene as read holds, counted before Assimp's steps that take time growing
// with them: a file too large is refused without them.
#pragma once

#include <cstdint>

struct aiScene;

// Triangles of the scene's faces under its node tree, a mesh counted once per node that uses
// it and an n-cornered face as n - 2; the count stops once it passes `bound`.
std::uint64_t sceneTriangles(const aiScene& scene, std::uint64_t bound);
