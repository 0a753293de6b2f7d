// The entry table without a driver: the dispatch table's layout, the unbound stubs, the jump stub
// and patchEntry.
#include "stack_probe.h"

#include "glext/arb_dispatch.h"
#include "glext/cls_glext_arb.h"
#include "glext/jump_stub.h"
#include "platform/virtual_protect.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Loses nothing only where pointers have 32 bits, which the 4-byte slots and the stdcall code in
// these tests need as well.
std::uint32_t addressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Returns a copy, so bytes taken before a patch can be compared with the code afterwards.
Bytes codeAt(std::uint32_t address, std::size_t n) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
    return Bytes(p, p + n);
}

// An instance made without a current context: every lookup gives 0, so nothing is bound.
ClsGLext_ARB& unboundTable() {
    // Created on first use, because the statics below already need it, and never deleted. All
    // tests share it and its code, so a binding made by one test stays for the next: the
    // UnboundEntries tests have to run before entry 203 is bound at the end.
    static ClsGLext_ARB* const object = new ClsGLext_ARB();
    return *object;
}

// Reads by byte offset, as machine code calling through the table does, so the layout is checked
// apart from the array's own indexing.
std::uint32_t slotAtOffset(const ClsGLext_ARB& object, std::size_t offset) {
    std::uint32_t code = 0;
    std::memcpy(&code, reinterpret_cast<const std::uint8_t*>(object.dispatchTable()) + offset, 4);
    return code;
}

// Read while this file's statics are initialized, which may be before the library's are: the
// table must hold its code addresses from the start, or a call through it would go to 0.
const std::uint32_t firstEntryAtStart = arbStubAddress(1);
// Slots count from 1 and the array from 0, hence the -1 here and below.
const std::uint32_t patchEntryAtStart = unboundTable().dispatchTable()[kPatchEntrySlot - 1];

TEST(DispatchTable, holdsItsCodeAddressesBeforeAnyInitializerRuns) {
    EXPECT_NE(firstEntryAtStart, 0u);
    EXPECT_EQ(firstEntryAtStart, arbStubAddress(1));
    EXPECT_NE(patchEntryAtStart, 0u);
    EXPECT_EQ(patchEntryAtStart, unboundTable().dispatchTable()[kPatchEntrySlot - 1]);
}

// A COM caller loads the table's address from the object's first word and calls through an offset
// into it. The second check shows that the instance uses the common table, not a copy.
TEST(DispatchTable, theObjectsFirstWordIsTheTable) {
    ClsGLext_ARB& object = unboundTable();
    std::uint32_t firstWord = 0;
    std::memcpy(&firstWord, &object, 4);
    EXPECT_EQ(firstWord, addressOf(object.dispatchTable()));
    EXPECT_EQ(object.dispatchTable(), arbDispatchTable());
}

// Seven COM slots come first, so entry 1 is slot 8 at offset 4 * (8 - 1) = 28, and entry 204 is
// slot 211 at 840. The words are the 32-bit argument words without the object pointer:
// glMultiTexCoord4dARB takes one enum and four doubles, 1 + 4 * 2 = 9.
TEST(DispatchTable, entryKIsAtSlot7PlusK) {
    struct Case {
        int entry;
        std::size_t offset;
        const char* name;
        int words;
    };
    const Case cases[] = {
        {1, 28, "glActiveTextureARB", 1},
        {3, 36, "glMultiTexCoord1dARB", 3},
        {27, 132, "glMultiTexCoord4dARB", 9},
        {35, 164, "glLoadTransposeMatrixfARB", 1},
        {43, 196, "glCompressedTexSubImage3DARB", 11},
        {123, 516, "glProgramEnvParameter4dARB", 10},
        {167, 692, "glCreateProgramObjectARB", 0},
        {201, 828, "glGetActiveAttribARB", 7},
        {203, 836, "glDrawBuffersARB", 2},
        {204, 840, "glClampColorARB", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<std::size_t>(tableOffsetOfSlot(slotOfEntry(c.entry))), c.offset);
        EXPECT_STREQ(arbEntryName(c.entry), c.name);
        EXPECT_EQ(arbArgumentWords(c.entry), c.words);
        EXPECT_EQ(slotAtOffset(unboundTable(), c.offset), arbStubAddress(c.entry));
    }
}

TEST(DispatchTable, comOperationsComeFirstAndAnswerForIUnknownAndIDispatch) {
    ClsGLext_ARB& object = unboundTable();
    const std::uint32_t* table = object.dispatchTable();
    std::set<std::uint32_t> distinct(table, table + kDispatchSlots);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kDispatchSlots))
        << "no two slots share code";

    const std::uint8_t iidDispatch[16] = {0, 4, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const std::uint8_t iidOther[16] = {1};
    void* out = nullptr;
    std::uint32_t eax = 0;
    // The words stand in argument order with the object first, as every slot expects. A result of
    // 0 from probeStdcall means that the callee removed exactly these words.
    const std::uint32_t query[] = {addressOf(&object), addressOf(iidDispatch), addressOf(&out)};
    EXPECT_EQ(probeStdcall(table[0], query, 3, &eax), 0);
    EXPECT_EQ(eax, 0u); // S_OK
    EXPECT_EQ(out, &object);
    const std::uint32_t release[] = {addressOf(&object)};
    // The object starts with one reference and the query made it two, so Release returns 1.
    // Without this call the shared object would keep the extra reference for later tests.
    EXPECT_EQ(probeStdcall(table[2], release, 1, &eax), 0);
    EXPECT_EQ(eax, 1u) << "the reference the query added is given back";
    // out still holds the object from the first query, so the null check below shows that a failed
    // query clears it.
    const std::uint32_t queryOther[] = {addressOf(&object), addressOf(iidOther), addressOf(&out)};
    probeStdcall(table[0], queryOther, 3, &eax);
    EXPECT_EQ(eax, 0x80004002u); // E_NOINTERFACE
    EXPECT_EQ(out, nullptr);
}

// Every entry's own code: 16 bytes, aligned, returning 0 and removing its words.
TEST(UnboundEntries, eachHasItsOwnStubThatReturns0AndBalancesTheStack) {
    ClsGLext_ARB& object = unboundTable();
    std::set<std::uint32_t> seen;
    for (int entry = 1; entry <= kEntryCount; ++entry) {
        SCOPED_TRACE(arbEntryName(entry));
        const std::uint32_t code = arbStubAddress(entry);
        EXPECT_EQ(code % 16, 0u);
        EXPECT_TRUE(seen.insert(code).second);
        const int words = arbArgumentWords(entry);
        // The extra word is the object pointer. Entry 43 has 11 argument words, so it removes 4 *
        // 12 = 48 bytes; entry 167 has none and still removes 4.
        const std::uint16_t pop = static_cast<std::uint16_t>(4 * (1 + words));
        // The code takes 5 bytes and the padding 11. The full 16 leave room for the 10-byte jump
        // stub that patchEntry writes over them.
        const Bytes expected = {
            0x31,
            0xC0, // xor eax, eax
            0xC2,
            std::uint8_t(pop),
            std::uint8_t(pop >> 8), // ret 4 * (1 + words)
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC,
            0xCC, // int3
        };
        EXPECT_EQ(codeAt(code, 16), expected);

        // Only the object pointer is real. The filler words are not valid arguments, which is fine
        // because an unbound stub reads none of them.
        std::vector<std::uint32_t> stack(1 + static_cast<std::size_t>(words), 0x11111111);
        stack[0] = addressOf(&object);
        std::uint32_t eax = 0;
        EXPECT_EQ(probeStdcall(code, stack.data(), static_cast<std::int32_t>(stack.size()), &eax),
                  0);
        EXPECT_EQ(eax, 0u);
    }
    // The stubs do not overlap: 204 distinct aligned addresses at least 16 apart.
    std::uint32_t previous = 0;
    // The set is sorted, so comparing neighbours is enough. previous is 0 only before the first
    // address, which has nothing to be compared with.
    for (std::uint32_t code : seen) {
        if (previous) {
            EXPECT_GE(code - previous, 16u);
        }
        previous = code;
    }
}

// The same 0 in eax reads as program object 0, GL_FALSE or a null pointer, depending on the
// method's return type.
TEST(UnboundEntries, typedCallsReturnZero) {
    ClsGLext_ARB& object = unboundTable();
    EXPECT_EQ(object.glCreateProgramObjectARB(), 0u);
    EXPECT_EQ(object.glIsBufferARB(1), GL_FALSE);
    EXPECT_EQ(object.glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB), nullptr);
    object.glMultiTexCoord4dARB(GL_TEXTURE1_ARB, 1.0, 2.0, 3.0, 4.0); // does nothing
}

// On entry the return address is at [esp] and the object pointer above it. The pop raises esp
// before it forms the destination address, so the return address lands on the object pointer's
// word. The target then sees only its own arguments and returns straight to the caller. The jump
// goes through eax and is absolute, so the bytes do not depend on where the stub lies.
TEST(JumpStub, bytesTable) {
    struct Case {
        std::uint32_t target;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x12345678,
         {
             0x8F, 0x04, 0x24,             // pop dword [esp]
             0xB8, 0x78, 0x56, 0x34, 0x12, // mov eax, 0x12345678
             0xFF, 0xE0,                   // jmp eax
         }},
        {0xF7A01230,
         {
             0x8F, 0x04, 0x24,             // pop dword [esp]
             0xB8, 0x30, 0x12, 0xA0, 0xF7, // mov eax, 0xF7A01230
             0xFF, 0xE0,                   // jmp eax
         }},
    };
    for (const Case& c : cases) {
        // The second target becomes negative in this cast; its four bytes must still come out
        // unchanged, lowest first.
        const auto stub = jumpStub(static_cast<std::int32_t>(c.target));
        EXPECT_EQ(Bytes(stub.begin(), stub.end()), c.bytes);
    }
}

// A jump stub written here would jump to its own start forever, taking another word off the stack
// each time round. So the call only returns the address that the slot already holds.
TEST(PatchEntry, writesNothingWhenTheSlotAlreadyPointsAtTheTarget) {
    ClsGLext_ARB& object = unboundTable();
    const int slot = slotOfEntry(100);
    const std::uint32_t code = object.dispatchTable()[slot - 1];
    const Bytes before = codeAt(code, 16);
    EXPECT_EQ(ClsGLext_ARBAccess::patchEntry(object, static_cast<std::int16_t>(slot),
                                             static_cast<std::int32_t>(code)),
              static_cast<std::int32_t>(code));
    EXPECT_EQ(codeAt(code, 16), before);
}

TEST(PatchEntry, neverJumpsTo0NorRewritesOtherSlots) {
    ClsGLext_ARB& object = unboundTable();
    struct Case {
        int slot;
        std::int32_t target;
    };
    // With a target of 0 the entry keeps its unbound stub, which returns 0 and balances the stack.
    // The other three slots are not GL entries and refuse even a nonzero target. Each call still
    // returns the slot's code address.
    const Case cases[] = {
        {slotOfEntry(204), 0}, // glClampColorARB through the empty name
        {slotOfEntry(5), 0},   // a name the driver does not offer
        {1, 0x1234},           // QueryInterface
        {7, 0x1234},           // Invoke
        {kPatchEntrySlot, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::uint32_t code = object.dispatchTable()[c.slot - 1];
        const Bytes before = codeAt(code, 16);
        EXPECT_EQ(
            ClsGLext_ARBAccess::patchEntry(object, static_cast<std::int16_t>(c.slot), c.target),
            static_cast<std::int32_t>(code));
        EXPECT_EQ(codeAt(code, 16), before);
    }
    // Valid slots run from 1 to kDispatchSlots. One step outside on either side there is no code
    // address to return, so the result is 0.
    EXPECT_EQ(ClsGLext_ARBAccess::patchEntry(object, 0, 0x1234), 0);
    EXPECT_EQ(ClsGLext_ARBAccess::patchEntry(object, kDispatchSlots + 1, 0x1234), 0);
}

struct DrawBuffersCall {
    GLsizei n = 0;
    const GLenum* bufs = nullptr;
    int calls = 0;
} drawBuffersCall;

// Takes the place of a driver function. With stdcall it removes its own two words, and the stack
// is realigned on entry because the caller may keep it aligned to only 4 bytes.
std::uint32_t __attribute__((stdcall, force_align_arg_pointer))
recordDrawBuffers(GLsizei n, const GLenum* bufs) {
    drawBuffersCall = {n, bufs, drawBuffersCall.calls + 1};
    // Differs from the 0 of an unbound stub and uses the top bit, so a lost or shortened result
    // would show.
    return 0x80000001u;
}

// Entry 203 bound to a function of ours: the bytes, the page protection afterwards, and a call
// through the typed method and through the raw slot.
TEST(PatchEntry, bindsAnEntryWithTheJumpStub) {
    ClsGLext_ARB& object = unboundTable();
    const int slot = slotOfEntry(203);
    const std::uint32_t code = object.dispatchTable()[slot - 1];
    const auto target =
        static_cast<std::int32_t>(addressOf(reinterpret_cast<void*>(&recordDrawBuffers)));
    // Has to be taken before the patch: these are the 6 bytes of the 16-byte stub that lie behind
    // the 10-byte jump stub.
    const Bytes tail = codeAt(code + 10, 6);

    EXPECT_EQ(ClsGLext_ARBAccess::patchEntry(object, static_cast<std::int16_t>(slot), target),
              static_cast<std::int32_t>(code));
    const auto stub = jumpStub(target);
    EXPECT_EQ(codeAt(code, 10), Bytes(stub.begin(), stub.end()));
    EXPECT_EQ(codeAt(code + 10, 6), tail) << "only 10 bytes are written";
    EXPECT_EQ(pageProtection(reinterpret_cast<void*>(code)), PAGE_EXECUTE_READ)
        << "the code's protection is restored";

    const GLenum buffers[3] = {1, 2, 3};
    // The typed method returns nothing, so this call shows only that the arguments arrive; the raw
    // call below checks eax too.
    object.glDrawBuffersARB(3, buffers);
    EXPECT_EQ(drawBuffersCall.calls, 1);
    EXPECT_EQ(drawBuffersCall.n, 3);
    EXPECT_EQ(drawBuffersCall.bufs, buffers);

    // Both arguments differ from the first call, so values left over from it cannot pass. The 7
    // exceeds the array, but recordDrawBuffers only stores the pointer. Of the three words, the
    // jump stub removes the object's and the target the other two.
    const std::uint32_t words[] = {addressOf(&object), 7, addressOf(buffers + 1)};
    std::uint32_t eax = 0;
    EXPECT_EQ(probeStdcall(code, words, 3, &eax), 0) << "the object pointer's word is consumed";
    EXPECT_EQ(eax, 0x80000001u) << "the result comes back unchanged";
    EXPECT_EQ(drawBuffersCall.n, 7);
    EXPECT_EQ(drawBuffersCall.bufs, buffers + 1);

    // Binding again to the same target rewrites the same bytes.
    ClsGLext_ARBAccess::patchEntry(object, static_cast<std::int16_t>(slot), target);
    EXPECT_EQ(codeAt(code, 10), Bytes(stub.begin(), stub.end()));
}

} // namespace
