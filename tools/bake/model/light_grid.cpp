#include "tools/bake/model/light_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells along the longest side of the lights' spread, at most; a light whose range spans more
// than wideCells cells is asked by every box instead of being listed in them.
constexpr float mostCells = 64;
constexpr float wideCells = 8;

// Half the side of the box a light's range reaches, in world units, with room for rounding.
float reachUnits(const MeshLight& light, float metresPerUnit) {
    return light.falloff.range / metresPerUnit * 1.001f + 1;
}

} // namespace

LightGrid::LightGrid(const std::vector<MeshLight>& lights, float metresPerUnit) {
    std::vector<float> reach;
    Box spread;
    for (const MeshLight& light : lights) {
        const float r = reachUnits(light, metresPerUnit);
        if (!std::isfinite(r))
            continue;
        reach.push_back(r);
        spread.add(light.position);
    }
    if (reach.empty()) {
        for (std::size_t k = 0; k < lights.size(); ++k)
            wide_.push_back(static_cast<int>(k));
        return;
    }
    // Cells about as wide as a typical light's reach, and not too many of them.
    std::nth_element(reach.begin(), reach.begin() + reach.size() / 2, reach.end());
    const Vec3 size = spread.size();
    cell_ = std::max(
        {2 * reach[reach.size() / 2], std::max({size.x, size.y, size.z}) / mostCells, 1.0f});

    std::vector<int> listed;
    Box reached;
    for (std::size_t k = 0; k < lights.size(); ++k) {
        const float r = reachUnits(lights[k], metresPerUnit);
        if (!(2 * r <= wideCells * cell_)) {
            wide_.push_back(static_cast<int>(k));
            continue;
        }
        listed.push_back(static_cast<int>(k));
        const Vec3 p = lights[k].position;
        reached.add(p - Vec3{r, r, r});
        reached.add(p + Vec3{r, r, r});
    }
    if (listed.empty())
        return;
    origin_ = reached.lo;
    for (int a = 0; a < 3; ++a)
        dims_[a] = static_cast<int>(component(reached.size(), a) / cell_) + 1;

    // Each light in every cell its reach overlaps: counted, then placed in light order.
    const std::size_t cells = static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2];
    std::vector<int> count(cells + 1, 0);
    auto eachCell = [&](int k, auto&& visit) {
        const Vec3 p = lights[k].position;
        const float r = reachUnits(lights[k], metresPerUnit);
        const CellRange range = cellsOf(p - Vec3{r, r, r}, p + Vec3{r, r, r});
        for (int z = range.lo[2]; z <= range.hi[2]; ++z)
            for (int y = range.lo[1]; y <= range.hi[1]; ++y)
                for (int x = range.lo[0]; x <= range.hi[0]; ++x)
                    visit((static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x);
    };
    for (int k : listed)
        eachCell(k, [&](std::size_t c) { ++count[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c)
        count[c + 1] += count[c];
    cellStart_ = count;
    cellLights_.resize(static_cast<std::size_t>(count[cells]));
    for (int k : listed)
        eachCell(k, [&](std::size_t c) { cellLights_[count[c]++] = k; });
}

LightGrid::CellRange LightGrid::cellsOf(Vec3 lo, Vec3 hi) const {
    CellRange range;
    for (int a = 0; a < 3; ++a) {
        const float from = (component(lo, a) - component(origin_, a)) / cell_;
        const float to = (component(hi, a) - component(origin_, a)) / cell_;
        // A box wholly outside the grid reaches none of its lights.
        if (!(to >= 0 && from < dims_[a])) {
            range.lo[a] = 0;
            range.hi[a] = -1;
            continue;
        }
        range.lo[a] = static_cast<int>(std::clamp(std::floor(from), 0.0f, dims_[a] - 1.0f));
        range.hi[a] = static_cast<int>(std::clamp(std::floor(to), 0.0f, dims_[a] - 1.0f));
    }
    return range;
}

void LightGrid::candidates(Vec3 lo, Vec3 hi, std::vector<int>& out) const {
    const std::size_t first = out.size();
    out.insert(out.end(), wide_.begin(), wide_.end());
    if (!cellStart_.empty()) {
        const CellRange range = cellsOf(lo, hi);
        for (int z = range.lo[2]; z <= range.hi[2]; ++z)
            for (int y = range.lo[1]; y <= range.hi[1]; ++y)
                for (int x = range.lo[0]; x <= range.hi[0]; ++x) {
                    const std::size_t c =
                        (static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x;
                    out.insert(out.end(), cellLights_.begin() + cellStart_[c],
                               cellLights_.begin() + cellStart_[c + 1]);
                }
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

std::vector<int> lightsReaching(const Model& model, const LightGrid& grid, const Box& box,
                                float offset) {
    // A margin for rounding: a light kept in vain costs a distance, one lost would cost light.
    const float margin = offset + 1;
    const Vec3 lo = box.lo, hi = box.hi;
    std::vector<int> reaching;
    grid.candidates(lo - Vec3{margin, margin, margin}, hi + Vec3{margin, margin, margin}, reaching);
    std::erase_if(reaching, [&](int k) {
        const MeshLight& light = model.lights[k];
        Vec3 p = light.position, d{};
        d.x = std::max({lo.x - margin - p.x, 0.0f, p.x - hi.x - margin});
        d.y = std::max({lo.y - margin - p.y, 0.0f, p.y - hi.y - margin});
        d.z = std::max({lo.z - margin - p.z, 0.0f, p.z - hi.z - margin});
        return !(length(d) * model.metresPerUnit < light.falloff.range);
    });
    return reaching;
}
