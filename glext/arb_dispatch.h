// The dispatch table of ClsGLext_ARB: 32-bit code addresses, numbered here from slot 1.
//   1-3    QueryInterface, AddRef, Release
//   4-7    GetTypeInfoCount, GetTypeInfo, GetIDsOfNames, Invoke
//   8-211  the entries 1 to 204 (entry k in slot 7 + k)
//   212    patchEntry
#pragma once

#include "glext/arb_stub_size.h"
#include "glext/jump_stub.h"
#include "glext/x86_writer.h"

#include <cstddef>
#include <cstdint>

constexpr int kFirstEntrySlot = 8;
constexpr int kLastEntrySlot = 211;
constexpr int kEntryCount = 204;
constexpr int kPatchEntrySlot = 212;
constexpr int kDispatchSlots = 212;

constexpr int slotOfEntry(int entry) {
    return 7 + entry;
}
constexpr int tableOffsetOfSlot(int slot) {
    return 4 * (slot - 1);
}
static_assert(tableOffsetOfSlot(slotOfEntry(1)) == 28);
static_assert(tableOffsetOfSlot(slotOfEntry(203)) == 836);

// Each entry's stub before binding: xorEaxEax, retImm16, then int3 to the end.
constexpr std::size_t kArbStubSize = QUOR_ARB_STUB_SIZE;
static_assert(x86::form::xorEaxEax.size() + x86::form::retImm16.size() < kArbStubSize);
static_assert(kJumpStubSize < kArbStubSize, "the jump written at binding stays in its own entry");

// The one table of kDispatchSlots words, shared by every instance. Filled on first use, so that
// it is whole also for an instance made while the program's statics are initialized.
const std::uint32_t* arbDispatchTable();

// Each entry's stub and its argument words, by entry number (1 to 204).
std::uint32_t arbStubAddress(int entry);
int arbArgumentWords(int entry);
const char* arbEntryName(int entry);
