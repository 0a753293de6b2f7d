#include "tools/bake/light/indirect_filter.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Weights fall smoothly to 0 at the radius, at a normal 45 degrees off and at a fifth of the
// radius off the plane, so that a table's top keeps apart from the floor beneath.
constexpr float minFacing = 0.7f;
constexpr float offPlane = 5; // radii over the largest distance off the plane
// ... and where one sample's reach, or after the first pass its light, is twice the other's:
// a corner's dimmer light stays in the corner, the bright ground outside a wall stays outside.
constexpr float alikeFalloff = 1; // per doubling

// The first pass's radius, over the lumels of a chart; then the grid passes', each over a
// lattice of every `step`-th lumel across and down.
constexpr float chartRadius = 2.5f;
struct Pass {
    float radius; // lumels
    int step;
};
constexpr Pass gridPasses[] = {{5, 2}, {10, 4}};
constexpr int fillPass = 0; // five lumels, as far as a buried patch's light is taken from

// A logarithm to base 2 that is exact at powers of two and linear between: enough to tell
// how alike two values are, at a fraction of std::log2's cost.
float roughLog2(float x) {
    return static_cast<float>(std::bit_cast<std::int32_t>(x)) * (1.0f / (1 << 23)) - 127;
}

// Indices 0 .. count-1 sorted by bucket (so that each bucket keeps index order), and where
// each of the buckets (a power of two of them) starts. On all threads: first by groups of
// neighbouring buckets, each block of indices counted and placed apart, then each group by its
// buckets on a thread of its own.
void sortByBucket(std::size_t count, std::size_t buckets,
                  const std::function<std::uint32_t(std::size_t)>& bucketOf,
                  const BakeContext& context, std::vector<std::uint32_t>& first,
                  std::vector<std::uint32_t>& order) {
    constexpr std::size_t block = 65536;
    const std::size_t blocks = (count + block - 1) / block;
    std::vector<std::uint32_t> bucket(count);
    const int bucketBits = std::countr_zero(buckets);
    const int shift = std::max(bucketBits - 8, 0);
    const std::size_t groups = buckets >> shift;
    // Per block, its indices in each group, then where they go.
    std::vector<std::uint32_t> place(blocks * groups, 0);
    parallelFor(blocks, context, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i) {
            bucket[i] = bucketOf(i);
            ++place[b * groups + (bucket[i] >> shift)];
        }
    });
    std::vector<std::uint32_t> groupFirst(groups + 1, 0);
    for (std::size_t g = 0, at = 0; g < groups; ++g) {
        groupFirst[g] = static_cast<std::uint32_t>(at);
        for (std::size_t b = 0; b < blocks; ++b)
            at += std::exchange(place[b * groups + g], static_cast<std::uint32_t>(at));
    }
    groupFirst[groups] = static_cast<std::uint32_t>(count);
    std::vector<std::uint32_t> byGroup(count);
    parallelFor(blocks, context, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i)
            byGroup[place[b * groups + (bucket[i] >> shift)]++] = static_cast<std::uint32_t>(i);
    });
    first.resize(buckets + 1);
    order.resize(count);
    const std::size_t perGroup = std::size_t{1} << shift;
    parallelFor(groups, context, [&](std::size_t g) {
        std::vector<std::uint32_t> next(perGroup, 0);
        for (std::uint32_t k = groupFirst[g]; k < groupFirst[g + 1]; ++k)
            ++next[bucket[byGroup[k]] & (perGroup - 1)];
        for (std::size_t b = 0, at = groupFirst[g]; b < perGroup; ++b) {
            first[g * perGroup + b] = static_cast<std::uint32_t>(at);
            at += std::exchange(next[b], static_cast<std::uint32_t>(at));
        }
        for (std::uint32_t k = groupFirst[g]; k < groupFirst[g + 1]; ++k)
            order[next[bucket[byGroup[k]] & (perGroup - 1)]++] = byGroup[k];
    });
    first[buckets] = static_cast<std::uint32_t>(count);
}

// The indices i in [0, count) for which keep(i), in order: picked in runs on all threads, then
// joined.
template <typename Keep>
std::vector<std::uint32_t> indicesWhere(std::size_t count, const Keep& keep,
                                        const BakeContext& context) {
    constexpr std::size_t run = 65536;
    std::vector<std::vector<std::uint32_t>> runs((count + run - 1) / run);
    parallelFor(runs.size(), context, [&](std::size_t r) {
        for (std::size_t i = r * run; i < std::min(count, (r + 1) * run); ++i)
            if (keep(i))
                runs[r].push_back(static_cast<std::uint32_t>(i));
    });
    std::vector<std::uint32_t> kept;
    for (const std::vector<std::uint32_t>& picked : runs)
        kept.insert(kept.end(), picked.begin(), picked.end());
    return kept;
}

// Four floats worked on at once.
constexpr std::size_t lanes = 4;
typedef float Lanes __attribute__((vector_size(16)));

Lanes positive(Lanes v) {
    const Lanes zero{};
    return v > zero ? v : zero;
}
Lanes magnitude(Lanes v) {
    return v > Lanes{} ? v : -v;
}
float positive(float v) {
    return std::max(v, 0.0f);
}
float magnitude(float v) {
    return std::fabs(v);
}

// The weight of a sample at offset (dx, dy, dz) with normal (nx, ny, nz) and the logarithm of
// its reach, seen from one with normal n and reach ownReach, for one sample or four at once.
template <typename T>
T weightOf(T dx, T dy, T dz, T nx, T ny, T nz, T reach, Vec3 n, float ownReach, float radius) {
    const float inverse2 = 1 / (radius * radius), offInverse2 = offPlane * offPlane * inverse2;
    const T near = positive(1 - (dx * dx + dy * dy + dz * dz) * inverse2);
    const T facing = positive(n.x * nx + n.y * ny + n.z * nz - minFacing);
    const T off = dx * n.x + dy * n.y + dz * n.z;
    const T flat = positive(1 - off * off * offInverse2);
    return near * near * facing * flat * positive(1 - magnitude(reach - ownReach) * alikeFalloff);
}

} // namespace

IndirectFilter::Cell IndirectFilter::Grid::cellOf(Vec3 p) const {
    return {static_cast<int>(std::floor(p.x / radius)), static_cast<int>(std::floor(p.y / radius)),
            static_cast<int>(std::floor(p.z / radius))};
}

std::uint32_t IndirectFilter::Grid::bucketOf(Cell c) const {
    const std::uint32_t h = static_cast<std::uint32_t>(c[0]) * 0x8da6b343U ^
                            static_cast<std::uint32_t>(c[1]) * 0xd8163841U ^
                            static_cast<std::uint32_t>(c[2]) * 0xcb1ab31fU;
    return (h ^ (h >> 15)) & mask;
}

IndirectFilter::Grid IndirectFilter::makeGrid(const std::vector<Vec3>& positions,
                                              const std::vector<Vec3>& normals,
                                              const std::vector<std::uint32_t>& lattice,
                                              float radius, const BakeContext& context) {
    Grid grid;
    grid.radius = radius;
    std::size_t buckets = 1;
    while (buckets < lattice.size())
        buckets *= 2;
    grid.mask = static_cast<std::uint32_t>(buckets - 1);
    auto bucketOfSample = [&](std::uint32_t s) { return grid.bucketOf(grid.cellOf(positions[s])); };
    std::vector<std::uint32_t> order;
    sortByBucket(
        lattice.size(), buckets, [&](std::size_t i) { return bucketOfSample(lattice[i]); }, context,
        grid.first, order);
    grid.members.resize(order.size());
    constexpr std::size_t block = 65536;
    parallelFor((order.size() + block - 1) / block, context, [&](std::size_t b) {
        for (std::size_t k = b * block; k < std::min(order.size(), (b + 1) * block); ++k) {
            const std::uint32_t s = lattice[order[k]];
            grid.members[k] = {positions[s], normals[s], s};
        }
    });
    sortByBucket(
        positions.size(), buckets,
        [&](std::size_t s) { return bucketOfSample(static_cast<std::uint32_t>(s)); }, context,
        grid.queryFirst, grid.queries);
    return grid;
}

IndirectFilter::IndirectFilter(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                               const LumelSamples& samples, const MeshCharts& charts,
                               const BakeContext& context)
    : positions_(positions), normals_(normals), samples_(samples), charts_(charts) {
    for (const Pass& p : gridPasses) {
        const std::vector<std::uint32_t> lattice = indicesWhere(
            samples.samples.size(),
            [&](std::size_t i) {
                const int lumel = samples.samples[i].lumel;
                return lumel % charts.width % p.step == 0 && lumel / charts.width % p.step == 0;
            },
            context);
        grids_.push_back(
            makeGrid(positions, normals, lattice, p.radius * charts.lumelSize, context));
    }
}

void IndirectFilter::gather(const Grid& grid, Cell cell, const std::vector<Value>& values,
                            Around& out, const std::vector<bool>* invalid) {
    // The distinct buckets of the 27 cells around, and how many members they hold.
    std::uint32_t seen[27];
    int seenCount = 0;
    std::size_t count = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t b = grid.bucketOf({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                if (std::find(seen, seen + seenCount, b) != seen + seenCount)
                    continue;
                seen[seenCount++] = b;
                count += grid.first[b + 1] - grid.first[b];
            }
    // Room for them all, padded with samples that lie too far to weigh anything; the members
    // left out are made padding too.
    const std::size_t padded = (count + lanes - 1) / lanes * lanes;
    for (auto* v : out.columns())
        v->assign(padded, 0);
    std::fill(out.x.begin(), out.x.end(), 1e18f);
    std::size_t j = 0;
    for (int c = 0; c < seenCount; ++c)
        for (std::uint32_t k = grid.first[seen[c]]; k < grid.first[seen[c] + 1]; ++k) {
            const Member& m = grid.members[k];
            if (invalid && (*invalid)[m.sample])
                continue;
            const Value& v = values[k];
            out.x[j] = m.position.x;
            out.y[j] = m.position.y;
            out.z[j] = m.position.z;
            out.nx[j] = m.normal.x;
            out.ny[j] = m.normal.y;
            out.nz[j] = m.normal.z;
            out.r[j] = v.light.x;
            out.g[j] = v.light.y;
            out.b[j] = v.light.z;
            out.lightLog[j] = v.lightLog;
            out.reachLog[j] = v.reachLog;
            ++j;
        }
}

Vec3 IndirectFilter::mean(const Grid& grid, Vec3 p, Vec3 n, const Value& own, const Around& around,
                          bool byLight) {
    // Four samples at a time (the gathered lists are padded with ones that weigh nothing).
    Lanes r{}, g{}, b{}, weight{};
    const Lanes zero{};
    for (std::size_t j = 0; j < around.x.size(); j += lanes) {
        const auto at = [&](const std::vector<float>& v) {
            Lanes out;
            std::memcpy(&out, &v[j], sizeof out);
            return out;
        };
        const Lanes dx = at(around.x) - p.x, dy = at(around.y) - p.y, dz = at(around.z) - p.z;
        Lanes w = weightOf(dx, dy, dz, at(around.nx), at(around.ny), at(around.nz),
                           at(around.reachLog), n, own.reachLog, grid.radius);
        // A sample on the lattice leaves itself out, or it would count for more than the
        // samples between that it stands for.
        w = dx * dx + dy * dy + dz * dz > zero ? w : zero;
        if (byLight)
            w *= positive(1 - magnitude(at(around.lightLog) - own.lightLog) * alikeFalloff);
        r += at(around.r) * w;
        g += at(around.g) * w;
        b += at(around.b) * w;
        weight += w;
    }
    const auto total = [](Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    const float sum = total(weight);
    return sum > 0 ? Vec3{total(r), total(g), total(b)} * (1 / sum) : own.light;
}

IndirectFilter::Value IndirectFilter::valueOf(Vec3 light, const std::vector<float>& reachLog,
                                              std::uint32_t sample, float radius) {
    return {light, roughLog2(light.x + light.y + light.z + 1e-6f),
            reachLog.empty() ? 0 : std::min(reachLog[sample], roughLog2(radius))};
}

void IndirectFilter::chartPass(const std::vector<Vec3>& in, const std::vector<float>& reachLog,
                               std::vector<Vec3>& out, const BakeContext& context) const {
    const float radius = chartRadius * charts_.lumelSize;
    const int across = static_cast<int>(chartRadius);
    const std::size_t count = positions_.size();
    constexpr std::size_t block = 1024;
    parallelFor((count + block - 1) / block, context, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i) {
            const LumelSample& s = samples_.samples[i];
            const int x = s.lumel % charts_.width, y = s.lumel / charts_.width;
            // Only the chart's own lumels lie in its rectangle.
            const ChartRect& rect = charts_.rects[charts_.chart[s.triangle]];
            const Vec3 p = positions_[i], n = normals_[i];
            const float ownReach =
                valueOf({}, reachLog, static_cast<std::uint32_t>(i), radius).reachLog;
            Vec3 sum{};
            float weight = 0;
            for (int ny = std::max(y - across, rect.y);
                 ny <= std::min(y + across, rect.y + rect.h - 1); ++ny)
                for (int nx = std::max(x - across, rect.x);
                     nx <= std::min(x + across, rect.x + rect.w - 1); ++nx) {
                    const int j =
                        samples_.sampleOf[static_cast<std::size_t>(ny) * charts_.width + nx];
                    if (j < 0)
                        continue;
                    const Vec3 d = positions_[j] - p, m = normals_[j];
                    const float w = weightOf(
                        d.x, d.y, d.z, m.x, m.y, m.z,
                        valueOf({}, reachLog, static_cast<std::uint32_t>(j), radius).reachLog, n,
                        ownReach, radius);
                    sum = sum + in[j] * w;
                    weight += w;
                }
            out[i] = weight > 0 ? sum * (1 / weight) : in[i];
        }
    });
}

void IndirectFilter::gridPass(const Grid& grid, const std::vector<Vec3>& in,
                              const std::vector<float>& reachLog, std::vector<Vec3>& out,
                              const BakeContext& context) const {
    // The members' values in the grid's order, read in runs when gathering.
    std::vector<Value> values(grid.members.size());
    constexpr std::size_t block = 4096;
    parallelFor((values.size() + block - 1) / block, context, [&](std::size_t b) {
        for (std::size_t k = b * block; k < std::min(values.size(), (b + 1) * block); ++k) {
            const std::uint32_t s = grid.members[k].sample;
            values[k] = valueOf(in[s], reachLog, s, grid.radius);
        }
    });
    // A job is a run of buckets; the samples around a bucket's cell are gathered once for all
    // the samples it writes in that cell (others, there by chance, gather their own).
    constexpr std::size_t bucketsPerJob = 256;
    const std::size_t buckets = grid.queryFirst.size() - 1;
    parallelFor((buckets + bucketsPerJob - 1) / bucketsPerJob, context, [&](std::size_t job) {
        Around shared, apart;
        for (std::size_t b = job * bucketsPerJob; b < std::min(buckets, (job + 1) * bucketsPerJob);
             ++b) {
            const std::uint32_t begin = grid.queryFirst[b], end = grid.queryFirst[b + 1];
            if (begin == end)
                continue;
            const Cell cell = grid.cellOf(positions_[grid.queries[begin]]);
            gather(grid, cell, values, shared);
            for (std::uint32_t k = begin; k < end; ++k) {
                const std::uint32_t s = grid.queries[k];
                const Vec3 p = positions_[s];
                const Cell at = grid.cellOf(p);
                const Around* around = &shared;
                if (at != cell) {
                    gather(grid, at, values, apart);
                    around = &apart;
                }
                out[s] = mean(grid, p, normals_[s], valueOf(in[s], reachLog, s, grid.radius),
                              *around, true);
            }
        }
    });
}

void IndirectFilter::apply(const std::vector<Vec3>& values, const std::vector<float>& reach,
                           std::vector<Vec3>& out, const BakeContext& context) const {
    const std::size_t count = positions_.size();
    out.resize(count);
    std::vector<Vec3> spare(count);
    // The passes take turns between out and spare so that the last writes out.
    std::vector<Vec3>* to = grids_.size() % 2 == 0 ? &out : &spare;
    std::vector<float> reachLog(count);
    constexpr std::size_t block = 4096;
    parallelFor((count + block - 1) / block, context, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i)
            reachLog[i] = roughLog2(reach[i]);
    });
    chartPass(values, reachLog, *to, context);
    for (const Grid& grid : grids_) {
        std::vector<Vec3>* next = to == &out ? &spare : &out;
        gridPass(grid, *to, reachLog, *next, context);
        to = next;
    }
}

void IndirectFilter::fill(std::vector<Vec3>& values, const std::vector<bool>& invalid,
                          const BakeContext& context) const {
    const std::vector<std::uint32_t> filled = indicesWhere(
        invalid.size(), [&](std::size_t i) { return invalid[i]; }, context);
    if (filled.empty())
        return;
    // Light and reach weigh nothing here (no reach is given, all light counts as alike).
    const Grid& grid = grids_[fillPass];
    std::vector<Value> members(grid.members.size());
    constexpr std::size_t run = 65536;
    parallelFor((members.size() + run - 1) / run, context, [&](std::size_t r) {
        for (std::size_t k = r * run; k < std::min(members.size(), (r + 1) * run); ++k)
            members[k] = {values[grid.members[k].sample], 0, 0};
    });
    // Only valid samples are read, so the filled ones may be written in place.
    constexpr std::size_t block = 256;
    parallelFor((filled.size() + block - 1) / block, context, [&](std::size_t b) {
        Around around;
        for (std::size_t w = b * block; w < std::min(filled.size(), (b + 1) * block); ++w) {
            const std::uint32_t s = filled[w];
            gather(grid, grid.cellOf(positions_[s]), members, around, &invalid);
            values[s] = mean(grid, positions_[s], normals_[s], {values[s], 0, 0}, around, false);
        }
    });
}
