#include "glext/jump_stub.h"
#include "glext/x86_opcodes.h"

#include <cstring>

std::array<std::uint8_t, kJumpStubSize> jumpStub(std::int32_t target) {
    std::array<std::uint8_t, kJumpStubSize> bytes{};
    std::uint8_t* p = bytes.data();
    p = static_cast<std::uint8_t*>(std::memcpy(p, x86::kPopMemEsp, 3)) + 3;
    *p++ = x86::kMovEaxImm32;
    p = static_cast<std::uint8_t*>(std::memcpy(p, &target, 4)) + 4;
    std::memcpy(p, x86::kJmpEax, 2);
    return bytes;
}
