// Calling an entry point whose address is known only at run time, with 32-bit arguments,
// through a call thunk written for the call. The renderer's client-side unit switch and the
// multisample query come this way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

// The arguments come as any contiguous list: a vector, an array, or a braced list of values.
// By name: shows "Function entry not found" and returns 0 for a name the driver does not know.
std::int32_t callByName(const std::string& name, std::span<const std::int32_t> arguments);
// An address of 0 calls nothing and returns 0.
std::int32_t callByAddress(std::int32_t address, std::span<const std::int32_t> arguments);

inline std::int32_t callByName(const std::string& name,
                               std::initializer_list<std::int32_t> arguments) {
    return callByName(name, std::span(arguments.begin(), arguments.size()));
}
inline std::int32_t callByAddress(std::int32_t address,
                                  std::initializer_list<std::int32_t> arguments) {
    return callByAddress(address, std::span(arguments.begin(), arguments.size()));
}
