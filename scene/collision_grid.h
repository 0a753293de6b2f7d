// The scene's own triangles arranged for a walking eye's two questions, asked every frame: the
// floor under a point, and the walls too near it. A grid of square cells over the ground plane
// (x, z) lists the triangles over each cell, so a question looks at a few cells' triangles.
#pragma once

#include "scene/types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A vertical body: round, of radius `radius`, from `bottom` to `top` (y), around (x, z).
struct Body {
    float radius, bottom, top;
};

class CollisionGrid {
  public:
    // Every three vertices are a triangle. The vertices are kept by reference: they must
    // outlive the grid.
    explicit CollisionGrid(std::span<const Vector3> vertices);

    // The height of the highest surface at (x, z) that is no higher than `top`; none when no
    // surface lies under the point.
    std::optional<float> floorBelow(float x, float z, float top) const;

    // Moves `at` (y unchanged) along the ground plane out of every triangle nearer to the body
    // than its radius, the deepest first, a few rounds: a move into a wall ends beside it and
    // one along it slides. Floors and ceilings (surfaces met only from straight above or below)
    // do not push.
    void pushOut(Vector3& at, const Body& body) const;

    std::size_t triangleCount() const { return vertices_.size() / 3; }

  private:
    // The cells that the box from (x0, z0) to (x1, z1) touches, clamped to the grid.
    struct CellRange {
        int i0, i1, k0, k1;
    };
    CellRange cellsOf(float x0, float z0, float x1, float z1) const;

    std::span<const Vector3> vertices_;
    float originX_ = 0, originZ_ = 0, cell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> first_;     // cell c's triangles: entries first_[c] to first_[c+1]
    std::vector<std::uint32_t> triangles_; // triangle indices, cell after cell
};
