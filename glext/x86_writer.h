// The x86-32 instructions that the call thunks, the jump stubs and the entries' stubs are made
// of, each named once with its bytes, and a writer that emits them by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace x86 {

// One instruction form: its fixed bytes, then an immediate of immediateSize bytes, least
// significant first.
struct Form {
    std::array<std::uint8_t, 3> code;
    std::size_t codeSize;
    std::size_t immediateSize;

    constexpr std::size_t size() const { return codeSize + immediateSize; }
};

namespace form {
inline constexpr Form pushEax{{0x50}, 1, 0};               // push eax
inline constexpr Form popEax{{0x58}, 1, 0};                // pop eax
inline constexpr Form popEcx{{0x59}, 1, 0};                // pop ecx
inline constexpr Form pushImm32{{0x68}, 1, 4};             // push imm32
inline constexpr Form callRel32{{0xE8}, 1, 4};             // call rel32, from the end
inline constexpr Form ret{{0xC3}, 1, 0};                   // ret
inline constexpr Form retImm16{{0xC2}, 1, 2};              // ret imm16, dropping imm16 bytes
inline constexpr Form int3{{0xCC}, 1, 0};                  // int3
inline constexpr Form movEaxImm32{{0xB8}, 1, 4};           // mov eax, imm32
inline constexpr Form jmpEax{{0xFF, 0xE0}, 2, 0};          // jmp eax
inline constexpr Form xorEaxEax{{0x31, 0xC0}, 2, 0};       // xor eax, eax
inline constexpr Form popMemEsp{{0x8F, 0x04, 0x24}, 3, 0}; // pop dword [esp]
} // namespace form

// Writes instructions through Out, which offers
//   void byte(std::uint8_t)       the next byte
//   void imm32(std::uint32_t)     the next four bytes, least significant first
//   std::uint32_t here()          the address at which the next byte runs (for rel32 only)
template <class Out> class Writer {
  public:
    constexpr explicit Writer(Out out) : out_(out) {}
    constexpr const Out& out() const { return out_; }

    constexpr void pushEax() { put(form::pushEax); }
    constexpr void popEax() { put(form::popEax); }
    constexpr void popEcx() { put(form::popEcx); }
    constexpr void pushImm32(std::uint32_t value) {
        put(form::pushImm32);
        out_.imm32(value);
    }
    // The displacement counts from the end of the instruction, modulo 2^32.
    constexpr void callRel32(std::uint32_t target) {
        put(form::callRel32);
        out_.imm32(target - (out_.here() + 4));
    }
    constexpr void ret() { put(form::ret); }
    constexpr void retImm16(std::uint16_t bytes) {
        put(form::retImm16);
        out_.byte(static_cast<std::uint8_t>(bytes));
        out_.byte(static_cast<std::uint8_t>(bytes >> 8));
    }
    constexpr void int3() { put(form::int3); }
    constexpr void movEaxImm32(std::uint32_t value) {
        put(form::movEaxImm32);
        out_.imm32(value);
    }
    constexpr void jmpEax() { put(form::jmpEax); }
    constexpr void xorEaxEax() { put(form::xorEaxEax); }
    constexpr void popMemEsp() { put(form::popMemEsp); }

  private:
    constexpr void put(const Form& f) {
        for (std::size_t i = 0; i < f.codeSize; ++i)
            out_.byte(f.code[i]);
    }

    Out out_;
};

// Out over an array of bytes; here() is an address in the array, right for code run in place.
template <std::size_t N> struct ArrayOut {
    std::array<std::uint8_t, N>* bytes;
    std::size_t pos = 0;

    constexpr void byte(std::uint8_t b) { (*bytes)[pos++] = b; }
    constexpr void imm32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            byte(static_cast<std::uint8_t>(v >> shift));
    }
    std::uint32_t here() const {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes->data() + pos));
    }
};

} // namespace x86
