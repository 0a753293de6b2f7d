#include "tools/bake/light/exposure.h"

#include "tools/bake/core/parallel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// Non-negative floats sort as their bits do: the k-th value (from 0) of those kept is found
// by counting its bits sixteen at a time, each chunk of values counted on a thread of its own.
constexpr int digitBits = 16;
constexpr std::size_t digits = std::size_t{1} << digitBits;

struct Select {
    std::span<const float> values;
    const BakeContext& context;

    // Counts of the digit below `shift` among values whose bits above it are `high`.
    std::vector<std::uint64_t> count(int shift, std::uint32_t high) const {
        const std::size_t chunks = std::min<std::size_t>(64, values.size() / 65536 + 1);
        const std::size_t size = (values.size() + chunks - 1) / chunks;
        std::vector<std::vector<std::uint64_t>> partial(chunks);
        parallelFor(chunks, context, [&](std::size_t c) {
            std::vector<std::uint64_t>& counts = partial[c];
            counts.assign(digits, 0);
            const std::size_t end = std::min(values.size(), (c + 1) * size);
            for (std::size_t i = c * size; i < end; ++i) {
                if (!(values[i] >= 0))
                    continue;
                // -0 counts as 0.
                const std::uint32_t bits =
                    values[i] == 0 ? 0 : std::bit_cast<std::uint32_t>(values[i]);
                const std::uint32_t above =
                    shift + digitBits >= 32 ? 0 : bits >> (shift + digitBits);
                if (above == high)
                    ++counts[(bits >> shift) & (digits - 1)];
            }
        });
        std::vector<std::uint64_t> total(digits, 0);
        for (const std::vector<std::uint64_t>& counts : partial)
            for (std::size_t d = 0; d < digits; ++d)
                total[d] += counts[d];
        return total;
    }

    // The digit holding the k-th of the counted values; k becomes its rank among that digit's.
    static std::uint32_t digitOf(const std::vector<std::uint64_t>& counts, std::uint64_t& k) {
        std::uint32_t d = 0;
        for (; k >= counts[d]; ++d)
            k -= counts[d];
        return d;
    }
};

} // namespace

float exposureFor(std::span<const float> brightness, const BakeContext& context) {
    const Select select{brightness, context};
    const std::vector<std::uint64_t> counts = select.count(digitBits, 0);
    std::size_t kept = 0;
    for (std::uint64_t c : counts)
        kept += c;
    if (kept == 0)
        return 1;
    auto k = static_cast<std::uint64_t>(exposurePercentile * (kept - 1));
    const std::uint32_t high = Select::digitOf(counts, k);
    const std::uint32_t low = Select::digitOf(select.count(0, high), k);
    const float at = std::bit_cast<float>(high << digitBits | low);
    return at > exposureTarget ? exposureTarget / at : 1;
}
