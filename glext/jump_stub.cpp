/*
 * Encodes a jump that first moves the return address over the object pointer, so target finds only
 * its own arguments.
 */
#include "glext/jump_stub.h"

std::array<std::uint8_t, kJumpStubSize> jumpStub(std::int32_t target) {
    std::array<std::uint8_t, kJumpStubSize> bytes{};
    x86::Writer code{x86::ArrayOut<kJumpStubSize>{&bytes}};
    code.popMemEsp();
    code.movEaxImm32(static_cast<std::uint32_t>(target));
    code.jmpEax();
    return bytes;
}
