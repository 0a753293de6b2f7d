// The 10-byte jump that binding writes over an entry's code.
#pragma once

#include "glext/x86_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>

//   popMemEsp            the return address over the object pointer
//   movEaxImm32 target
//   jmpEax
// The driver function then sees a plain stdcall call with its own arguments, removes them and
// returns its eax straight to the caller.
constexpr std::size_t kJumpStubSize =
    x86::form::popMemEsp.size() + x86::form::movEaxImm32.size() + x86::form::jmpEax.size();
static_assert(kJumpStubSize == 10);

std::array<std::uint8_t, kJumpStubSize> jumpStub(std::int32_t target);
