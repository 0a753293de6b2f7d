// Native call thunks: x86 code written for one call, which pushes the arguments and calls the
// entry point, run through CallWindowProcA.
#pragma once

#include "glext/x86_writer.h"
#include "platform/exec_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The module's one thunk state, shared by every call.
struct ThunkState {
    std::vector<std::int32_t> thunkArgs{0}; // index 0 unused, then the arguments in call order
    std::int32_t thunkTarget = 0;           // the entry point; 0 when there is none
    ExecBlock thunkCode;                    // thunkBufferSize(n) bytes, all 0 when allocated
    std::int32_t thunkPos = 0;              // where emitByte writes next
};

ThunkState& thunkState();

// Discards the previous call: one argument slot of 0, a thunk buffer of one 0 byte, no target.
void resetThunkState();

// Writes the thunk for the current thunkArgs and thunkTarget into a new thunkCode (the previous
// buffer released) and returns the address of its first byte, the first multiple of 16 above
// the buffer's start.
std::int32_t buildThunk();

void emitByte(std::uint8_t b);
void emitLong(std::int32_t v);
// A call rel32 to target, relative to the end of the five-byte instruction.
void emitCall(std::int32_t target);

// The smallest multiple of 16 strictly greater than p.
std::int32_t alignUp16(std::int32_t p);

// The thunk for n arguments, instruction by instruction: 13 + 5n bytes.
constexpr std::size_t thunkLength(std::size_t n) {
    using namespace x86::form;
    return popEax.size() + 4 * popEcx.size() + pushEax.size() // CallWindowProcA's words off
           + n * pushImm32.size()                             // the arguments
           + callRel32.size() + ret.size() + int3.size();
}

// The int3 before the thunk: up to the first multiple of 16 strictly above the buffer's start.
constexpr std::size_t kThunkMaxPadding = 16;

// The buffer is the layout's 51 + 6n bytes, more than is ever written: after the longest padding
// and the thunk, 22 bytes and one per argument stay 0.
constexpr std::size_t thunkSpareBytes(std::size_t n) {
    return 22 + n;
}
constexpr std::size_t thunkBufferSize(std::size_t n) {
    return kThunkMaxPadding + thunkLength(n) + thunkSpareBytes(n);
}

static_assert(thunkLength(0) == 13 && thunkLength(6) == 43);
static_assert(thunkBufferSize(0) == 51 && thunkBufferSize(6) == 87);
