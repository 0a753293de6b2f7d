// The 10-byte jump that binding writes over an entry's code.
#pragma once

#include <array>
#include <cstdint>

//   8F 04 24        pop dword [esp]   the return address over the object pointer
//   B8 tt tt tt tt  mov eax, target
//   FF E0           jmp eax
// The driver function then sees a plain stdcall call with its own arguments, removes them and
// returns its eax straight to the caller.
constexpr std::size_t kJumpStubSize = 10;
std::array<std::uint8_t, kJumpStubSize> jumpStub(std::int32_t target);
