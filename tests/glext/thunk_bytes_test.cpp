// The call thunk byte for byte: alignment, layout, argument order and the call displacement;
// and the instruction forms that it and the jump stub are written with.
#include "glext/call_thunk.h"
#include "glext/x86_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t addressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Sets the state as callByAddress leaves it before buildThunk.
void prepare(std::int32_t target, const std::vector<std::int32_t>& arguments) {
    resetThunkState();
    ThunkState& s = thunkState();
    s.thunkTarget = target;
    s.thunkArgs.assign(1, 0);
    s.thunkArgs.insert(s.thunkArgs.end(), arguments.begin(), arguments.end());
}

Bytes buffer() {
    const ThunkState& s = thunkState();
    return Bytes(s.thunkCode.data, s.thunkCode.data + s.thunkCode.size);
}

TEST(AlignUp16, isTheNextMultipleOf16StrictlyAbove) {
    struct Case {
        std::uint32_t p, expected;
    };
    const Case cases[] = {
        {0x1000, 0x1010}, {0x1001, 0x1010},         {0x100F, 0x1010}, {0x1010, 0x1020},
        {0x0, 0x10},      {0xFFFFFFE1, 0xFFFFFFF0}, // above 2 GiB, negative as int32
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(alignUp16(static_cast<std::int32_t>(c.p))), c.expected)
            << std::hex << c.p;
}

// The fixed parts of every thunk.
const Bytes kPrologue = {
    0x58,                   // pop eax        return address into CallWindowProcA
    0x59, 0x59, 0x59, 0x59, // pop ecx x4     the four window-procedure words
    0x50,                   // push eax       return address back on top
};
const Bytes kEpilogue = {
    0xC3, // ret
    0xCC, // int3
};

struct LayoutCase {
    const char* what;
    std::vector<std::int32_t> arguments;
    Bytes pushes; // push imm32 for each argument, last argument first
    std::size_t bufferSize, thunkSize;
};

TEST(BuildThunk, layoutTable) {
    const LayoutCase cases[] = {
        {"no arguments", {}, {}, 51, 13},
        {"1 then 2",
         {1, 2},
         {
             0x68, 0x02, 0x00, 0x00, 0x00, // push 2
             0x68, 0x01, 0x00, 0x00, 0x00, // push 1
         },
         63,
         23},
        {"six arguments",
         {10, 20, 30, 40, 50, -1},
         {
             0x68, 0xFF, 0xFF, 0xFF, 0xFF, // push -1
             0x68, 0x32, 0x00, 0x00, 0x00, // push 50
             0x68, 0x28, 0x00, 0x00, 0x00, // push 40
             0x68, 0x1E, 0x00, 0x00, 0x00, // push 30
             0x68, 0x14, 0x00, 0x00, 0x00, // push 20
             0x68, 0x0A, 0x00, 0x00, 0x00, // push 10
         },
         87,
         43},
    };
    const std::int32_t target = 0x12345678;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(target, c.arguments);
        const std::int32_t start = buildThunk();
        const ThunkState& s = thunkState();
        ASSERT_EQ(s.thunkCode.size, c.bufferSize);
        const std::uint32_t base = addressOf(s.thunkCode.data);
        const std::size_t pad = static_cast<std::uint32_t>(start) - base;
        ASSERT_EQ(static_cast<std::uint32_t>(start) % 16, 0u);
        ASSERT_GE(pad, 1u);
        ASSERT_LE(pad, 16u);
        EXPECT_EQ(static_cast<std::size_t>(s.thunkPos), pad + c.thunkSize);

        // call rel32 counts from the end of the instruction, which is 5 bytes from the thunk's
        // end (C3 CC follow it).
        const std::uint32_t callEnd = static_cast<std::uint32_t>(start) + c.thunkSize - 2;
        const Bytes call = concat({{0xE8}, le32(static_cast<std::uint32_t>(target) - callEnd)});
        const Bytes expected = concat({Bytes(pad, 0xCC), kPrologue, c.pushes, call, kEpilogue,
                                       Bytes(c.bufferSize - pad - c.thunkSize, 0x00)});
        EXPECT_EQ(buffer(), expected);
    }
}

// Each build releases the previous buffer and takes the next 51 bytes of the arena, so within 16
// builds every residue of the base modulo 16 comes up.
TEST(BuildThunk, padsWithInt3UpToTheNextBoundary) {
    struct Case {
        std::uint32_t baseMod16;
        std::size_t pad;
    };
    const Case cases[] = {{0, 16}, {15, 1}, {1, 15}, {8, 8}};
    for (const Case& c : cases) {
        prepare(0x1000, {});
        bool seen = false;
        for (int tries = 0; tries < 32 && !seen; ++tries) {
            const std::int32_t start = buildThunk();
            const std::uint32_t base = addressOf(thunkState().thunkCode.data);
            if (base % 16 != c.baseMod16)
                continue;
            seen = true;
            EXPECT_EQ(static_cast<std::uint32_t>(start) - base, c.pad);
            const Bytes b = buffer();
            EXPECT_EQ(Bytes(b.begin(), b.begin() + c.pad), Bytes(c.pad, 0xCC));
            EXPECT_EQ(b[c.pad], 0x58) << "the thunk follows the padding at once";
        }
        EXPECT_TRUE(seen) << "no buffer at " << c.baseMod16 << " modulo 16";
    }
}

TEST(BuildThunk, targetBelowTheBufferGivesANegativeDisplacement) {
    prepare(0, {});
    buildThunk();
    // Just below this buffer; the next one is taken above it.
    const std::uint32_t target = addressOf(thunkState().thunkCode.data) - 0x100;
    thunkState().thunkTarget = static_cast<std::int32_t>(target);
    const auto start = static_cast<std::uint32_t>(buildThunk());
    ASSERT_GT(start, target);
    const std::uint8_t* thunk =
        thunkState().thunkCode.data + (start - addressOf(thunkState().thunkCode.data));
    const std::int32_t expected = -static_cast<std::int32_t>(start + 11 - target);
    ASSERT_EQ(thunk[6], 0xE8);
    EXPECT_EQ(Bytes(thunk + 7, thunk + 11), le32(static_cast<std::uint32_t>(expected)));
    EXPECT_LT(expected, 0);
}

TEST(EmitHelpers, writeAtThunkPosAndAdvance) {
    prepare(0, {});
    ThunkState& s = thunkState();
    releaseExec(s.thunkCode);
    s.thunkCode = allocExec(16);
    s.thunkPos = 2;
    emitByte(0xAB);
    emitLong(static_cast<std::int32_t>(0x80000001));
    EXPECT_EQ(s.thunkPos, 7);
    emitCall(static_cast<std::int32_t>(addressOf(s.thunkCode.data)));
    EXPECT_EQ(s.thunkPos, 12);
    // The call's end is data + 12, so a call to data + 0 has displacement -12.
    const Bytes expected = {
        0x00, 0x00,                   // untouched
        0xAB,                         // emitByte
        0x01, 0x00, 0x00, 0x80,       // emitLong, least significant first
        0xE8, 0xF4, 0xFF, 0xFF, 0xFF, // call rel32 -12
        0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(buffer(), expected);
}

TEST(ThunkBuffer, isFreshAndZeroedOnEveryCallAndThePreviousIsReleased) {
    prepare(0x1000, {1, 2, 3});
    buildThunk();
    const int mappings = execArenaMappings();
    // Round the arena twice, so that later buffers lie over bytes of earlier thunks.
    int wraps = 0;
    const std::uint8_t* previous = thunkState().thunkCode.data;
    const int bound = static_cast<int>(3 * kExecArenaSize / thunkBufferSize(3));
    for (int i = 0; i < bound && wraps < 2; ++i) {
        prepare(0x1000, {1, 2, 3});
        const std::uint8_t* before = thunkState().thunkCode.data;
        buildThunk();
        const ThunkState& s = thunkState();
        ASSERT_NE(s.thunkCode.data, nullptr);
        ASSERT_NE(s.thunkCode.data, before);
        if (s.thunkCode.data < previous)
            ++wraps;
        previous = s.thunkCode.data;
        const std::size_t end = static_cast<std::size_t>(s.thunkPos);
        for (std::size_t k = end; k < s.thunkCode.size; ++k)
            ASSERT_EQ(s.thunkCode.data[k], 0) << "byte " << k << " of call " << i;
    }
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(execArenaMappings(), mappings) << "the arena is mapped once";
    EXPECT_EQ(mappings, 1);
}

// Every form's bytes as the processor reads them, and its size is what its writer writes. The
// writer starts at `at` bytes into a buffer at base, so rel32 counts from where it really ends.
TEST(X86Writer, formsTable) {
    using Buffer = std::array<std::uint8_t, 16>;
    using Writer = x86::Writer<x86::ArrayOut<16>>;
    struct Case {
        const char* what;
        const x86::Form& form;
        std::size_t at;
        void (*write)(Writer&, std::uint32_t base);
        Bytes bytes;
    };
    const Case cases[] = {
        {"push eax", x86::form::pushEax, 0, [](Writer& w, std::uint32_t) { w.pushEax(); }, {0x50}},
        {"pop eax", x86::form::popEax, 0, [](Writer& w, std::uint32_t) { w.popEax(); }, {0x58}},
        {"pop ecx", x86::form::popEcx, 0, [](Writer& w, std::uint32_t) { w.popEcx(); }, {0x59}},
        {"push imm32",
         x86::form::pushImm32,
         0,
         [](Writer& w, std::uint32_t) { w.pushImm32(0x80000001); },
         {0x68, 0x01, 0x00, 0x00, 0x80}},
        {"call rel32 forward",
         x86::form::callRel32,
         0,
         [](Writer& w, std::uint32_t base) { w.callRel32(base + 5 + 0x1234); },
         {0xE8, 0x34, 0x12, 0x00, 0x00}},
        {"call rel32 to the buffer's start, from 3 bytes in",
         x86::form::callRel32,
         3,
         [](Writer& w, std::uint32_t base) { w.callRel32(base); },
         {0xE8, 0xF8, 0xFF, 0xFF, 0xFF}}, // -8: the call ends at base + 8
        {"ret", x86::form::ret, 0, [](Writer& w, std::uint32_t) { w.ret(); }, {0xC3}},
        {"ret imm16",
         x86::form::retImm16,
         0,
         [](Writer& w, std::uint32_t) { w.retImm16(0x0124); },
         {0xC2, 0x24, 0x01}},
        {"int3", x86::form::int3, 0, [](Writer& w, std::uint32_t) { w.int3(); }, {0xCC}},
        {"mov eax, imm32",
         x86::form::movEaxImm32,
         0,
         [](Writer& w, std::uint32_t) { w.movEaxImm32(0xF7A01230); },
         {0xB8, 0x30, 0x12, 0xA0, 0xF7}},
        {"jmp eax",
         x86::form::jmpEax,
         0,
         [](Writer& w, std::uint32_t) { w.jmpEax(); },
         {0xFF, 0xE0}},
        {"xor eax, eax",
         x86::form::xorEaxEax,
         0,
         [](Writer& w, std::uint32_t) { w.xorEaxEax(); },
         {0x31, 0xC0}},
        {"pop dword [esp]",
         x86::form::popMemEsp,
         0,
         [](Writer& w, std::uint32_t) { w.popMemEsp(); },
         {0x8F, 0x04, 0x24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer buffer{};
        Writer w{x86::ArrayOut<16>{&buffer, c.at}};
        c.write(w, addressOf(buffer.data()));
        EXPECT_EQ(w.out().pos - c.at, c.bytes.size()) << "bytes written";
        EXPECT_EQ(c.form.size(), c.bytes.size()) << "the form's size";
        EXPECT_EQ(Bytes(buffer.begin() + c.at, buffer.begin() + w.out().pos), c.bytes);
        EXPECT_EQ(Bytes(buffer.begin() + w.out().pos, buffer.end()), Bytes(16 - w.out().pos, 0x00))
            << "nothing written past the form";
    }
}

} // namespace
