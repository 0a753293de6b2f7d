// Smoothing an imported model's indirect light over nearby samples of any chart, keeping the
// edges where surfaces meet at an angle or lie one above the other.
#pragma once

#include "tools/bake/core/vec3.h"

#include <array>
#include <cstdint>
#include <vector>

// Samples by their points on the surfaces, in a grid of cells as wide as the radius.
class IndirectFilter {
  public:
    // positions and unit normals per sample; radius in the model's units.
    IndirectFilter(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                   float radius, int threads);
    // Each value becomes a weighted mean over the samples within the radius whose normals turn
    // less than about 45 degrees from its own and whose points lie near its plane; nearer ones
    // weigh more. Any thread count gives the same values. out must be another vector.
    void apply(const std::vector<Vec3>& values, std::vector<Vec3>& out, int threads) const;
    // Each value of the samples marked invalid becomes the same mean over the valid samples
    // around it, and stays as it is where there are none.
    void fill(std::vector<Vec3>& values, const std::vector<bool>& invalid, int threads) const;

  private:
    using Cell = std::array<int, 3>;
    struct Member {
        Vec3 position, normal;
        std::uint32_t sample;
    };
    // The samples of the 27 cells around one, side by side.
    struct Around {
        std::vector<float> x, y, z, nx, ny, nz, r, g, b;
        void clear() {
            for (auto* v : {&x, &y, &z, &nx, &ny, &nz, &r, &g, &b})
                v->clear();
        }
    };
    Cell cellOf(Vec3 p) const;
    std::uint32_t bucketOf(Cell c) const;
    // invalid, when given, leaves out the samples it marks.
    void gather(Cell cell, const std::vector<Vec3>& values, Around& out,
                const std::vector<bool>* invalid = nullptr) const;
    Vec3 mean(const Member& self, const Around& around, Vec3 own) const;

    float radius_;
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> first_; // per bucket of the table: where its members start
    std::vector<Member> members_;      // by bucket, in sample order within each
};
