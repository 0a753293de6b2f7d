// Normals for a mesh that has none, as Assimp's smoothing step makes them but in time linear in
// the mesh's size however many corners share a position: a corner gets the mean of the normals
// of the vertices near its own (within a ten-thousandth of the mesh's diagonal) that lie within
// an angle of its face's normal. Where Assimp gives a vertex of several faces the normal of the
// last, here it has each of its faces' normals (one for the triangles of one flat polygon).
#pragma once

#include <assimp/mesh.h>

#include <vector>

// One normal per corner of each triangle, at 3 * face + corner (faces of another size get
// none); zero where none can be made.
std::vector<aiVector3D> smoothNormals(const aiMesh& mesh, float maxAngleDegrees);
