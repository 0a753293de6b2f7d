// Writing and running the call thunks.
#include "glext/call_thunk.h"
#include "glext/mdl_ext.h"
#include "glext/x86_opcodes.h"
#include "platform/win32.h"

#include <cstring>

namespace {

std::int32_t addressOf(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// thunkArgs for the given arguments: index 0 holds 0, then the arguments in order.
void setArguments(const std::vector<std::int32_t>& arguments) {
    std::vector<std::int32_t>& args = thunkState().thunkArgs;
    args.assign(arguments.size() + 1, 0);
    std::copy(arguments.begin(), arguments.end(), args.begin() + 1);
}

std::int32_t runThunk(std::int32_t start) {
    return static_cast<std::int32_t>(
        CallWindowProcA(static_cast<std::uint32_t>(start), 0, 0, 0, 0));
}

} // namespace

ThunkState& thunkState() {
    static ThunkState state;
    return state;
}

void resetThunkState() {
    ThunkState& s = thunkState();
    s.thunkArgs.assign(1, 0);
    releaseExec(s.thunkCode);
    s.thunkCode = allocExec(1);
    s.thunkTarget = 0;
    s.thunkPos = 0;
}

std::int32_t alignUp16(std::int32_t p) {
    // Unsigned, since user addresses above 2 GiB are negative as int32.
    const auto u = static_cast<std::uint32_t>(p);
    const std::uint32_t m = (u - 1) % 16;
    std::uint32_t r = u + 15 - m;
    if (m == 15)
        r += 16;
    return static_cast<std::int32_t>(r);
}

void emitByte(std::uint8_t b) {
    ThunkState& s = thunkState();
    s.thunkCode.data[s.thunkPos] = b;
    ++s.thunkPos;
}

void emitLong(std::int32_t v) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &v, sizeof bytes);
    for (std::uint8_t b : bytes)
        emitByte(b);
}

void emitCall(std::int32_t target) {
    ThunkState& s = thunkState();
    emitByte(x86::kCallRel32);
    const auto field = static_cast<std::uint32_t>(addressOf(&s.thunkCode.data[s.thunkPos]));
    emitLong(static_cast<std::int32_t>(static_cast<std::uint32_t>(target) - field - 4));
}

std::int32_t buildThunk() {
    ThunkState& s = thunkState();
    const std::size_t n = s.thunkArgs.size() - 1;
    releaseExec(s.thunkCode);
    s.thunkCode = allocExec(thunkBufferSize(n));
    if (!s.thunkCode.data)
        return 0;
    const std::int32_t base = addressOf(s.thunkCode.data);
    const std::int32_t start = alignUp16(base);
    s.thunkPos = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) -
                                           static_cast<std::uint32_t>(base));
    std::memset(s.thunkCode.data, x86::kInt3, static_cast<std::size_t>(s.thunkPos));

    // Drop CallWindowProcA's four window-procedure words, keeping its return address on top.
    emitByte(x86::kPopEax);
    for (int i = 0; i < 4; ++i)
        emitByte(x86::kPopEcx);
    emitByte(x86::kPushEax);
    // The arguments, last first, so that the first lies lowest.
    for (std::size_t i = n; i >= 1; --i) {
        emitByte(x86::kPushImm32);
        emitLong(s.thunkArgs[i]);
    }
    emitCall(s.thunkTarget);
    emitByte(x86::kRet);
    emitByte(x86::kInt3);
    return start;
}

std::int32_t callByAddress(std::int32_t address, const std::vector<std::int32_t>& arguments) {
    resetThunkState();
    thunkState().thunkTarget = address;
    setArguments(arguments);
    if (address == 0) // an earlier lookup failed: there is nothing to call
        return 0;
    const std::int32_t start = buildThunk();
    return start ? runThunk(start) : 0;
}

std::int32_t callByName(const std::string& name, const std::vector<std::int32_t>& arguments) {
    resetThunkState();
    ThunkState& s = thunkState();
    s.thunkTarget = static_cast<std::int32_t>(wglGetProcAddress(name.c_str()));
    if (s.thunkTarget == 0) {
        MessageBoxA(nullptr, "Function entry not found", "Quor", MB_OK | MB_ICONERROR);
        return 0;
    }
    setArguments(arguments);
    const std::int32_t start = buildThunk();
    return start ? runThunk(start) : 0;
}
