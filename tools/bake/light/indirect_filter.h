// Smoothing a model's indirect light over nearby samples of any chart, keeping the
// edges where surfaces meet at an angle or lie one above the other, and the dimmer light in
// corners.
#pragma once

#include "tools/bake/charts/chart_layout.h"
#include "tools/bake/core/bake_context.h"
#include "tools/bake/core/vec3.h"
#include "tools/bake/light/mesh_samples.h"

#include <array>
#include <cstdint>
#include <vector>

// The filter runs in passes of growing radius: first over the lumels around each within its
// chart, then over every second lumel across and down of any chart and then every fourth, so
// that blotches several lumels wide go at the cost of a small filter.
class IndirectFilter {
  public:
    // positions and unit normals per sample; they, the samples and the charts must outlive
    // the filter.
    IndirectFilter(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                   const LumelSamples& samples, const MeshCharts& charts,
                   const BakeContext& context);
    // Each value becomes a weighted mean over the samples around it whose normals turn less
    // than about 45 degrees from its own and whose points lie near its plane; nearer ones
    // weigh more, and so do ones whose surroundings lie about as far (reach: per sample the
    // harmonic mean distance of the surfaces its rays met) and, after the first pass, ones of
    // about as bright a light. Any thread count gives the same values. out must be another
    // vector.
    void apply(const std::vector<Vec3>& values, const std::vector<float>& reach,
               std::vector<Vec3>& out, const BakeContext& context) const;
    // Each value of the samples marked invalid becomes a mean over the valid samples within
    // five lumels, and stays as it is where there are none.
    void fill(std::vector<Vec3>& values, const std::vector<bool>& invalid,
              const BakeContext& context) const;

  private:
    using Cell = std::array<int, 3>;
    struct Member {
        Vec3 position, normal;
        std::uint32_t sample;
    };
    // What a pass reads of a sample besides its point: its value and the logarithms of its
    // light and of its reach.
    struct Value {
        Vec3 light;
        float lightLog, reachLog;
    };
    // A table of cells as wide as a pass's radius: the pass's lattice of samples by cell, and
    // all the samples it writes. Each bucket keeps its samples in sample order.
    struct Grid {
        float radius = 0;
        std::uint32_t mask = 0;
        std::vector<std::uint32_t> first; // per bucket: where its members start
        std::vector<Member> members;
        std::vector<std::uint32_t> queryFirst, queries;
        Cell cellOf(Vec3 p) const;
        std::uint32_t bucketOf(Cell c) const;
    };
    // The samples of the 27 cells around one, side by side.
    struct Around {
        std::vector<float> x, y, z, nx, ny, nz, r, g, b, lightLog, reachLog;
        std::array<std::vector<float>*, 11> columns() {
            return {&x, &y, &z, &nx, &ny, &nz, &r, &g, &b, &lightLog, &reachLog};
        }
    };
    static Grid makeGrid(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                         const std::vector<std::uint32_t>& lattice, float radius,
                         const BakeContext& context);
    // values: per member of the grid, in its order; invalid, when given, leaves out the
    // samples it marks.
    static void gather(const Grid& grid, Cell cell, const std::vector<Value>& values, Around& out,
                       const std::vector<bool>* invalid = nullptr);
    // The mean around a sample at p with normal n and the given value, of the samples on the
    // grid's lattice but itself; byLight: samples of much brighter or darker light weigh less.
    static Vec3 mean(const Grid& grid, Vec3 p, Vec3 n, const Value& own, const Around& around,
                     bool byLight);
    // reachLog (logarithms of the samples' reach) is left out when empty.
    static Value valueOf(Vec3 light, const std::vector<float>& reachLog, std::uint32_t sample,
                         float radius);
    // reachLog as in valueOf.
    void chartPass(const std::vector<Vec3>& in, const std::vector<float>& reachLog,
                   std::vector<Vec3>& out, const BakeContext& context) const;
    void gridPass(const Grid& grid, const std::vector<Vec3>& in, const std::vector<float>& reachLog,
                  std::vector<Vec3>& out, const BakeContext& context) const;

    const std::vector<Vec3>& positions_;
    const std::vector<Vec3>& normals_;
    const LumelSamples& samples_;
    const MeshCharts& charts_;
    std::vector<Grid> grids_; // the passes after the first
};
