// Calling generated code the way its callers do, and measuring the stack pointer around it.
#pragma once

#include <cstdint>

// Pushes words[count - 1] down to words[0] (so words[0] lies lowest), calls code, stores what
// it left in eax at *eax, and returns esp after the call minus esp before the pushes: 0 for a
// stdcall callee that removes exactly its count words.
extern "C" std::int32_t probeStdcall(std::uint32_t code, const std::uint32_t* words,
                                     std::int32_t count, std::uint32_t* eax);
