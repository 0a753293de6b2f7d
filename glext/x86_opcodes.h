// The x86-32 instructions that the call thunks and the jump stubs are made of.
#pragma once

#include <cstdint>

namespace x86 {

constexpr std::uint8_t kPushEax = 0x50;     // push eax
constexpr std::uint8_t kPopEax = 0x58;      // pop eax
constexpr std::uint8_t kPopEcx = 0x59;      // pop ecx
constexpr std::uint8_t kPushImm32 = 0x68;   // push imm32           (68 + 4 bytes)
constexpr std::uint8_t kMovEaxImm32 = 0xB8; // mov eax, imm32      (B8 + 4 bytes)
constexpr std::uint8_t kRet = 0xC3;         // ret
constexpr std::uint8_t kInt3 = 0xCC;        // int3
constexpr std::uint8_t kCallRel32 = 0xE8;   // call rel32           (E8 + 4 bytes, from the end)
constexpr std::uint8_t kPopMemEsp[3] = {0x8F, 0x04, 0x24}; // pop dword [esp]
constexpr std::uint8_t kJmpEax[2] = {0xFF, 0xE0};          // jmp eax

} // namespace x86
