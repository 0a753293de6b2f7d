/*
 * Finds where names begin in a NUL-separated byte list, then copies them out one at a time.
 */
#include "glext/name_list.h"

std::vector<std::size_t> nameStarts(std::span<const std::uint8_t> list) {
    std::vector<std::size_t> starts;
    // Comparing i + 1 avoids size() - 1, which would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i] == 0)
            starts.push_back(i + 1);
        else if (i == 0)
            starts.push_back(0);
    }
    return starts;
}

std::string nameAt(std::span<const std::uint8_t> list, std::size_t start) {
    std::string name;
    for (std::size_t i = start; i < list.size() && list[i] != 0; ++i)
        name.push_back(static_cast<char>(list[i]));
    return name;
}
