// The dispatch table: the COM operations, the entries' stubs and the private operations.
// The published prototypes are declared here only to check the entry list against them.
#define GL_GLEXT_PROTOTYPES
#include "glext/arb_dispatch.h"
#include "glext/cls_glext_arb.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#define ARB_ENTRY(entry, name, result, params, args, words) extern "C" void quorArbStub_##name();
#include "resources/arb_entries.inc"
#undef ARB_ENTRY

namespace {

// The list is numbered 1 to 204 in order, so that an entry's number is its place in the table.
#define ARB_ENTRY(entry, name, result, params, args, words) entry,
constexpr int kListedNumbers[] = {
#include "resources/arb_entries.inc"
};
#undef ARB_ENTRY

constexpr bool numberedInOrder() {
    int expected = 1;
    for (const int listed : kListedNumbers)
        if (listed != expected++)
            return false;
    return true;
}
static_assert(std::size(kListedNumbers) == kEntryCount, "the list has 204 entries");
static_assert(numberedInOrder(), "the list is numbered 1 to 204 in order");

// The 32-bit stack words that a stdcall caller pushes for the parameters.
template <class R, class... P> constexpr int stackWords(R (*)(P...)) {
    return (0 + ... + static_cast<int>((sizeof(P) + 3) / 4));
}

// Each entry's parameters and result are those of the published function, and its word
// count, which its stub's ret removes, is what they take on the stack.
#define ARB_ENTRY(entry, name, result, params, args, words)                                        \
    static_assert(std::is_same_v<decltype(&::name), result(APIENTRY*) params>, #name);             \
    static_assert(stackWords(static_cast<result(*) params>(nullptr)) == (words), #name);
#include "resources/arb_entries.inc"
#undef ARB_ENTRY

using ComResult = std::int32_t;
constexpr ComResult kComOk = 0;
constexpr ComResult kComNotImplemented = static_cast<ComResult>(0x80004001);
constexpr ComResult kComNoInterface = static_cast<ComResult>(0x80004002);
constexpr ComResult kComPointer = static_cast<ComResult>(0x80004003);

// Reached through the table from code that keeps the stack only 4-byte aligned.
#define QUOR_COM __attribute__((stdcall, force_align_arg_pointer))

// The two interfaces an automation object answers for: IUnknown and IDispatch.
constexpr std::uint8_t kIidUnknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr std::uint8_t kIidDispatch[16] = {0, 4, 2, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

ComResult QUOR_COM queryInterface(ClsGLext_ARB* self, const std::uint8_t* iid, void** object) {
    if (!object)
        return kComPointer;
    if (iid &&
        (std::memcmp(iid, kIidUnknown, 16) == 0 || std::memcmp(iid, kIidDispatch, 16) == 0)) {
        *object = self;
        self->addRef();
        return kComOk;
    }
    *object = nullptr;
    return kComNoInterface;
}

std::uint32_t QUOR_COM addRef(ClsGLext_ARB* self) {
    return self->addRef();
}
std::uint32_t QUOR_COM release(ClsGLext_ARB* self) {
    return self->release();
}

ComResult QUOR_COM getTypeInfoCount(ClsGLext_ARB*, std::uint32_t* count) {
    if (!count)
        return kComPointer;
    *count = 0; // no type information is offered
    return kComOk;
}
ComResult QUOR_COM getTypeInfo(ClsGLext_ARB*, std::uint32_t, std::uint32_t, void** info) {
    if (info)
        *info = nullptr;
    return kComNotImplemented;
}
ComResult QUOR_COM getIDsOfNames(ClsGLext_ARB*, const void*, void*, std::uint32_t, std::uint32_t,
                                 std::int32_t*) {
    return kComNotImplemented;
}
ComResult QUOR_COM invoke(ClsGLext_ARB*, std::int32_t, const void*, std::uint32_t, std::uint16_t,
                          void*, void*, void*, std::uint32_t*) {
    return kComNotImplemented;
}

std::int32_t QUOR_COM patchEntrySlot(ClsGLext_ARB* self, std::int16_t slot, std::int32_t target) {
    return ClsGLext_ARBAccess::patchEntry(*self, slot, target);
}

template <class F> std::uint32_t codeAddress(F* f) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(f));
}

struct EntryInfo {
    const char* name;
    int words;
};

#define ARB_ENTRY(entry, name, result, params, args, words) {#name, words},
constexpr EntryInfo kEntries[kEntryCount] = {
#include "resources/arb_entries.inc"
};
#undef ARB_ENTRY

} // namespace

const std::uint32_t* arbDispatchTable() {
#define ARB_ENTRY(entry, name, result, params, args, words) codeAddress(&quorArbStub_##name),
    static const std::uint32_t table[kDispatchSlots] = {
        codeAddress(&queryInterface),   codeAddress(&addRef),      codeAddress(&release),
        codeAddress(&getTypeInfoCount), codeAddress(&getTypeInfo), codeAddress(&getIDsOfNames),
        codeAddress(&invoke),
#include "resources/arb_entries.inc"
        codeAddress(&patchEntrySlot),
    };
#undef ARB_ENTRY
    return table;
}

std::uint32_t arbStubAddress(int entry) {
    return arbDispatchTable()[slotOfEntry(entry) - 1];
}
int arbArgumentWords(int entry) {
    return kEntries[entry - 1].words;
}
const char* arbEntryName(int entry) {
    return kEntries[entry - 1].name;
}
