#include "glext/jump_stub.h"
#include "glext/x86_opcodes.h"

#include <cstring>

std::array<std::uint8_t, kJumpStubSize> jumpStub(std::int32_t target) {
    std::array<std::uint8_t, kJumpStubSize> bytes{};
    std::memcpy(&bytes[0], x86::kPopMemEsp, 3);
    bytes[3] = x86::kMovEaxImm32;
    std::memcpy(&bytes[4], &target, 4);
    std::memcpy(&bytes[8], x86::kJmpEax, 2);
    return bytes;
}
