// Reading an entry-point name list: names, each ended by a NUL, the run ended by more NULs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The positions at which names start: 0 when the first byte is not NUL, and one after every
// NUL at positions 0 to L - 2. So two NULs in a row start an empty name, and a NUL in the last
// byte starts none.
std::vector<std::size_t> nameStarts(std::span<const std::uint8_t> list);

// The name that starts at position start: the bytes up to the next NUL or the list's end.
std::string nameAt(std::span<const std::uint8_t> list, std::size_t start);
