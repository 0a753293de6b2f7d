// The lights of a scene by the places their range reaches, so that a surface asks only the
// few that may light it rather than all of them.
#pragma once

#include "tools/bake/model/model.h"

#include <vector>

class LightGrid {
  public:
    // metresPerUnit: the scale of the lights' ranges, which are in metres.
    LightGrid(const std::vector<MeshLight>& lights, float metresPerUnit);

    // Every light whose range may reach into the box [lo, hi] (and some that do not quite),
    // in ascending order, each once; a light left out reaches no point of the box.
    void candidates(Vec3 lo, Vec3 hi, std::vector<int>& out) const;

  private:
    struct CellRange {
        int lo[3], hi[3];
    };
    CellRange cellsOf(Vec3 lo, Vec3 hi) const;

    std::vector<int> wide_; // lights reaching across much of the grid, asked by every box
    Vec3 origin_;
    float cell_ = 1;
    int dims_[3] = {0, 0, 0};
    std::vector<int> cellStart_;  // per cell, its first entry in cellLights_, and one past
    std::vector<int> cellLights_; // each cell's lights in ascending order
};

// The indices of the lights, in model order, whose range reaches some point within `offset`
// of the box: no other light adds to a surface in it. grid: the model's lights.
std::vector<int> lightsReaching(const Model& model, const LightGrid& grid, const Box& box,
                                float offset);
