// Creating the entry table object, binding its entries, and the typed entry calls.
#include "glext/cls_glext_arb.h"
#include "glext/arb_dispatch.h"
#include "glext/jump_stub.h"
#include "glext/name_list.h"
#include "platform/resources.h"
#include "platform/winapi.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

static_assert(std::is_standard_layout_v<ClsGLext_ARB>);
static_assert(sizeof(void*) == 4, "the entry table runs in a 32-bit x86 process only");

namespace {

// The entry's 32-bit result (eax) as the type of its prototype.
template <class R> R fromWord(std::uint32_t word) {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(static_cast<std::uintptr_t>(word));
    else
        return static_cast<R>(word);
}

enum class Written { jump, refused, notRestored };

// Writes the jump over the first bytes of code, opening its pages for writing meanwhile. When
// the pages cannot be opened, nothing is written and the entry stays unbound.
Written writeJump(std::uint32_t code, std::int32_t target) {
    void* at = reinterpret_cast<void*>(static_cast<std::uintptr_t>(code));
    DWORD previous = 0;
    if (!VirtualProtect(at, kJumpStubSize, PAGE_EXECUTE_READWRITE, &previous))
        return Written::refused;
    const auto stub = jumpStub(target);
    std::memcpy(at, stub.data(), stub.size());
    DWORD ignored = 0;
    if (!VirtualProtect(at, kJumpStubSize, previous, &ignored))
        return Written::notRestored;
    return Written::jump;
}

} // namespace

ClsGLext_ARB::ClsGLext_ARB() : table_(arbDispatchTable()) {
    static_assert(offsetof(ClsGLext_ARB, table_) == 0, "the first word is the dispatch table");
    const auto list = findResource("GLEXT", "ARB");
    int slot = kFirstEntrySlot;
    for (const std::size_t start : nameStarts(list)) {
        if (slot > kLastEntrySlot)
            break; // a name beyond the last entry is ignored
        const PROC address = wglGetProcAddress(nameAt(list, start).c_str());
        patchEntry(static_cast<std::int16_t>(slot), procWord(address));
        ++slot;
    }
    // Said once per binding, that is once in the viewer's run.
    if (refused_ > 0)
        std::fprintf(stderr,
                     "quor: the entry table's code could not be made writable; %d entries "
                     "stay unbound\n",
                     refused_);
    if (notRestored_ > 0)
        std::fprintf(stderr,
                     "quor: the protection of the entry table's code could not be restored "
                     "after binding %d entries\n",
                     notRestored_);
}

std::int32_t ClsGLext_ARB::patchEntry(std::int16_t slot, std::int32_t target) {
    if (slot < 1 || slot > kDispatchSlots)
        return 0;
    const std::uint32_t code = table_[slot - 1];
    const bool isEntry = slot >= kFirstEntrySlot && slot <= kLastEntrySlot;
    // Never a jump to address 0: such an entry keeps its stub.
    if (isEntry && target != 0 && code != static_cast<std::uint32_t>(target)) {
        switch (writeJump(code, target)) {
        case Written::refused:
            ++refused_;
            break;
        case Written::notRestored:
            ++notRestored_;
            break;
        case Written::jump:
            break;
        }
    }
    return static_cast<std::int32_t>(code);
}

std::uint32_t ClsGLext_ARB::addRef() {
    return ++references_;
}

std::uint32_t ClsGLext_ARB::release() {
    const std::uint32_t left = --references_;
    if (left == 0)
        delete this;
    return left;
}

#define QUOR_WITH_SELF(...) (ClsGLext_ARB * __VA_OPT__(, ) __VA_ARGS__)
#define QUOR_PASS_SELF(...) (this __VA_OPT__(, ) __VA_ARGS__)
#define ARB_ENTRY(entry, name, R, params, args, words)                                             \
    R ClsGLext_ARB::name params {                                                                  \
        using Code = std::uint32_t(__attribute__((stdcall))*) QUOR_WITH_SELF params;               \
        const auto code =                                                                          \
            reinterpret_cast<Code>(static_cast<std::uintptr_t>(table_[slotOfEntry(entry) - 1]));   \
        return fromWord<R>(code QUOR_PASS_SELF args);                                              \
    }
#include "resources/arb_entries.inc"
#undef ARB_ENTRY
