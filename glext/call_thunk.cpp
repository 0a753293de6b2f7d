// Writing and running the call thunks.
#include "glext/call_thunk.h"
#include "glext/thunk_calls.h"
#include "glext/x86_writer.h"
#include "platform/winapi.h"

#include <cstring>
#include <new>

namespace {

std::int32_t addressOf(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The one thunk state. A plain object, not a function's static: every emitted byte reaches it.
ThunkState state;

// thunkArgs as one element of 0. The array keeps its capacity, so that a later call with no
// more arguments than an earlier one allocates nothing.
void resetArguments() {
    state.thunkArgs.resize(1);
    state.thunkArgs[0] = 0;
}

// thunkArgs for the given arguments: index 0 holds 0, then the arguments in order.
void setArguments(std::span<const std::int32_t> arguments) {
    resetArguments();
    for (const std::int32_t a : arguments)
        state.thunkArgs.push_back(a);
}

// Releases the state's buffer and takes a fresh one of size bytes in its place. The buffer is
// initialised from allocExec's result, not assigned it, so that allocExec writes the fields in
// place: a copy would read them back right after they were stored, which stalls the processor.
void renewThunkCode(std::size_t size) {
    releaseExec(state.thunkCode);
    ::new (&state.thunkCode) ExecBlock(allocExec(size));
}

// The writer's bytes go to the thunk buffer through emitByte and emitLong, at thunkPos.
struct ThunkOut {
    void byte(std::uint8_t b) { emitByte(b); }
    void imm32(std::uint32_t v) { emitLong(static_cast<std::int32_t>(v)); }
    std::uint32_t here() const {
        return static_cast<std::uint32_t>(addressOf(&state.thunkCode.data[state.thunkPos]));
    }
};
using ThunkWriter = x86::Writer<ThunkOut>;

std::int32_t runThunk(std::int32_t start) {
    return static_cast<std::int32_t>(
        CallWindowProcA(windowProcAt(static_cast<std::uint32_t>(start)), 0, 0, 0, 0));
}

} // namespace

ThunkState& thunkState() {
    return state;
}

void resetThunkState() {
    ThunkState& s = state;
    resetArguments();
    renewThunkCode(1);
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
    ThunkState& s = state;
    // Stored as char8_t, which aliases nothing else, so that the compiler may keep thunkPos in a
    // register from one emitted byte to the next instead of reloading it after every store.
    reinterpret_cast<char8_t*>(s.thunkCode.writable())[s.thunkPos] = static_cast<char8_t>(b);
    ++s.thunkPos;
}

// The bytes as they lie in memory on x86, least significant first; taken by shifts rather than
// read back from a copy in memory, which would wait for the copy's store.
void emitLong(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        emitByte(static_cast<std::uint8_t>(u >> shift));
}

void emitCall(std::int32_t target) {
    ThunkWriter{ThunkOut{}}.callRel32(static_cast<std::uint32_t>(target));
}

std::int32_t buildThunk() {
    ThunkState& s = state;
    const std::size_t n = s.thunkArgs.size() - 1;
    renewThunkCode(thunkBufferSize(n));
    if (!s.thunkCode.data)
        return 0;
    const std::int32_t base = addressOf(s.thunkCode.data);
    const std::int32_t start = alignUp16(base);
    s.thunkPos = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) -
                                           static_cast<std::uint32_t>(base));
    std::memset(s.thunkCode.writable(), x86::form::int3.code[0],
                static_cast<std::size_t>(s.thunkPos));

    ThunkWriter code{ThunkOut{}};
    // Drop CallWindowProcA's four window-procedure words, keeping its return address on top.
    code.popEax();
    for (int i = 0; i < 4; ++i)
        code.popEcx();
    code.pushEax();
    // The arguments, last first, so that the first lies lowest.
    for (std::size_t i = n; i >= 1; --i)
        code.pushImm32(static_cast<std::uint32_t>(s.thunkArgs[i]));
    code.callRel32(static_cast<std::uint32_t>(s.thunkTarget));
    code.ret();
    code.int3(); // closes the thunk; never runs
    return start;
}

std::int32_t callByAddress(std::int32_t address, std::span<const std::int32_t> arguments) {
    resetThunkState();
    state.thunkTarget = address;
    setArguments(arguments);
    if (address == 0) // an earlier lookup failed: there is nothing to call
        return 0;
    const std::int32_t start = buildThunk();
    return start ? runThunk(start) : 0;
}

std::int32_t callByName(const std::string& name, std::span<const std::int32_t> arguments) {
    resetThunkState();
    ThunkState& s = state;
    s.thunkTarget = procWord(wglGetProcAddress(name.c_str()));
    if (s.thunkTarget == 0) {
        MessageBoxA(nullptr, "Function entry not found", "Quor", MB_OK | MB_ICONERROR);
        return 0;
    }
    setArguments(arguments);
    const std::int32_t start = buildThunk();
    return start ? runThunk(start) : 0;
}
