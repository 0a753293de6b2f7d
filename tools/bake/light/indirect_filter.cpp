#include "tools/bake/light/indirect_filter.h"
#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Weights fall smoothly to 0 at the radius, at a normal 45 degrees off and at a fifth of the
// radius off the plane, so that a table's top keeps apart from the floor beneath.
constexpr float minFacing = 0.7f;
constexpr float offPlane = 5; // radii over the largest distance off the plane

// Four floats worked on at once.
constexpr std::size_t lanes = 4;
typedef float Lanes __attribute__((vector_size(16)));

} // namespace

IndirectFilter::Cell IndirectFilter::cellOf(Vec3 p) const {
    return {static_cast<int>(std::floor(p.x / radius_)),
            static_cast<int>(std::floor(p.y / radius_)),
            static_cast<int>(std::floor(p.z / radius_))};
}

std::uint32_t IndirectFilter::bucketOf(Cell c) const {
    const std::uint32_t h = static_cast<std::uint32_t>(c[0]) * 0x8da6b343U ^
                            static_cast<std::uint32_t>(c[1]) * 0xd8163841U ^
                            static_cast<std::uint32_t>(c[2]) * 0xcb1ab31fU;
    return (h ^ (h >> 15)) & mask_;
}

IndirectFilter::IndirectFilter(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                               float radius, int threads)
    : radius_(radius) {
    const std::size_t count = positions.size();
    std::size_t buckets = 1;
    while (buckets < count)
        buckets *= 2;
    mask_ = static_cast<std::uint32_t>(buckets - 1);
    // A counting sort by bucket, so that each bucket keeps its samples in index order.
    std::vector<std::uint32_t> bucket(count);
    constexpr std::size_t block = 4096;
    parallelFor((count + block - 1) / block, threads, [&](std::size_t b) {
        for (std::size_t i = b * block; i < std::min(count, (b + 1) * block); ++i)
            bucket[i] = bucketOf(cellOf(positions[i]));
    });
    first_.assign(buckets + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++first_[bucket[i] + 1];
    for (std::size_t b = 0; b < buckets; ++b)
        first_[b + 1] += first_[b];
    members_.resize(count);
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        members_[next[bucket[i]]++] = {positions[i], normals[i], static_cast<std::uint32_t>(i)};
}

void IndirectFilter::gather(Cell cell, const std::vector<Vec3>& values, Around& out,
                            const std::vector<bool>* invalid) const {
    out.clear();
    std::uint32_t seen[27];
    int seenCount = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t b = bucketOf({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                if (std::find(seen, seen + seenCount, b) != seen + seenCount)
                    continue;
                seen[seenCount++] = b;
                for (std::uint32_t k = first_[b]; k < first_[b + 1]; ++k) {
                    const Member& m = members_[k];
                    if (invalid && (*invalid)[m.sample])
                        continue;
                    out.x.push_back(m.position.x);
                    out.y.push_back(m.position.y);
                    out.z.push_back(m.position.z);
                    out.nx.push_back(m.normal.x);
                    out.ny.push_back(m.normal.y);
                    out.nz.push_back(m.normal.z);
                    const Vec3 v = values[m.sample];
                    out.r.push_back(v.x);
                    out.g.push_back(v.y);
                    out.b.push_back(v.z);
                }
            }
    // Padding that lies too far to weigh anything.
    while (out.x.size() % lanes != 0) {
        for (auto* v : {&out.x, &out.y, &out.z})
            v->push_back(1e18f);
        for (auto* v : {&out.nx, &out.ny, &out.nz, &out.r, &out.g, &out.b})
            v->push_back(0);
    }
}

Vec3 IndirectFilter::mean(const Member& self, const Around& around, Vec3 own) const {
    const float inverse2 = 1 / (radius_ * radius_), offInverse2 = offPlane * offPlane * inverse2;
    const Vec3 p = self.position, n = self.normal;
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
        Lanes near = 1 - (dx * dx + dy * dy + dz * dz) * inverse2;
        Lanes facing = n.x * at(around.nx) + n.y * at(around.ny) + n.z * at(around.nz) - minFacing;
        const Lanes off = dx * n.x + dy * n.y + dz * n.z;
        Lanes flat = 1 - off * off * offInverse2;
        near = near > zero ? near : zero;
        facing = facing > zero ? facing : zero;
        flat = flat > zero ? flat : zero;
        const Lanes w = near * near * facing * flat;
        r += at(around.r) * w;
        g += at(around.g) * w;
        b += at(around.b) * w;
        weight += w;
    }
    const auto total = [](Lanes v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    const float sum = total(weight);
    return sum > 0 ? Vec3{total(r), total(g), total(b)} * (1 / sum) : own;
}

void IndirectFilter::apply(const std::vector<Vec3>& values, std::vector<Vec3>& out,
                           int threads) const {
    out.resize(members_.size());
    // A job is a run of buckets; the samples around a bucket's cell are gathered side by side
    // once for all its members in that cell (others, there by chance, gather their own).
    constexpr std::size_t bucketsPerJob = 256;
    const std::size_t buckets = first_.size() - 1;
    parallelFor((buckets + bucketsPerJob - 1) / bucketsPerJob, threads, [&](std::size_t job) {
        Around shared, own;
        for (std::size_t b = job * bucketsPerJob; b < std::min(buckets, (job + 1) * bucketsPerJob);
             ++b) {
            if (first_[b] == first_[b + 1])
                continue;
            const Cell cell = cellOf(members_[first_[b]].position);
            gather(cell, values, shared);
            for (std::uint32_t k = first_[b]; k < first_[b + 1]; ++k) {
                const Member& self = members_[k];
                const Cell at = cellOf(self.position);
                const Around* around = &shared;
                if (at != cell) {
                    gather(at, values, own);
                    around = &own;
                }
                out[self.sample] = mean(self, *around, values[self.sample]);
            }
        }
    });
}

void IndirectFilter::fill(std::vector<Vec3>& values, const std::vector<bool>& invalid,
                          int threads) const {
    std::vector<std::uint32_t> members;
    for (std::uint32_t k = 0; k < members_.size(); ++k)
        if (invalid[members_[k].sample])
            members.push_back(k);
    // Only valid samples are read, so the filled ones may be written in place.
    constexpr std::size_t block = 256;
    parallelFor((members.size() + block - 1) / block, threads, [&](std::size_t b) {
        Around around;
        for (std::size_t w = b * block; w < std::min(members.size(), (b + 1) * block); ++w) {
            const Member& self = members_[members[w]];
            gather(cellOf(self.position), values, around, &invalid);
            values[self.sample] = mean(self, around, values[self.sample]);
        }
    });
}
