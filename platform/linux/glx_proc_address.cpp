// wglGetProcAddress: stdcall facades over the driver's functions.
//
// The driver's i386 entry points are cdecl (the caller removes the arguments), while the entry
// table and the call thunks expect stdcall (the callee removes them). So for every name it
// hands out the layer keeps a stdcall function of the same parameters that forwards to the
// driver's function. The facades realign the stack, because thunks and jump stubs call them
// with the stack only 4-byte aligned.
#include "platform/linux/glx_proc_address.h"
#include "platform/pixel_format_arb.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#define QUOR_FACADE __attribute__((stdcall, force_align_arg_pointer))

namespace {

// The driver's result as the 32-bit word left in eax; 0 for none.
template <class Call> std::uint32_t forwardWord(Call call) {
    using R = std::invoke_result_t<Call>;
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else if constexpr (std::is_pointer_v<R>) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(call()));
    } else {
        return static_cast<std::uint32_t>(call());
    }
}

#define QUOR_FACADE_FOR(name, R, params, args)                                                     \
    void* driver_##name = nullptr;                                                                 \
    std::uint32_t QUOR_FACADE facade_##name params {                                               \
        return forwardWord([&] { return reinterpret_cast<R(*) params>(driver_##name) args; });     \
    }

#define ARB_ENTRY(entry, name, R, params, args, words) QUOR_FACADE_FOR(name, R, params, args)
#include "resources/arb_entries.inc"
#undef ARB_ENTRY
QUOR_FACADE_FOR(glClientActiveTexture, void, (GLenum texture), (texture))

struct KnownProc {
    const char* name;
    void** driver; // null for the layer's own functions
    PROC entry;
};

template <class F> PROC entryOf(F* function) {
    return reinterpret_cast<PROC>(function);
}

// glClampColorARB, entry 204, has no name in the entry table's list: it is not handed out.
#define ARB_ENTRY(entry, name, R, params, args, words)                                             \
    {entry == 204 ? nullptr : #name, &driver_##name, entryOf(&facade_##name)},
const KnownProc kTable[] = {
#include "resources/arb_entries.inc"
#undef ARB_ENTRY
    {"glClientActiveTexture", &driver_glClientActiveTexture,
     entryOf(&facade_glClientActiveTexture)},
    {"wglChoosePixelFormatARB", nullptr, entryOf(&wglChoosePixelFormatARB)},
};

// The known names in order, without the unnamed entry.
struct KnownList {
    const KnownProc* procs[sizeof kTable / sizeof kTable[0]];
    std::size_t count = 0;
};

const KnownList& known() {
    static const KnownList list = [] {
        KnownList l{};
        for (const KnownProc& p : kTable)
            if (p.name)
                l.procs[l.count++] = &p;
        return l;
    }();
    return list;
}

const KnownProc* findKnown(const char* name) {
    const KnownList& list = known();
    for (std::size_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.procs[i]->name, name) == 0)
            return list.procs[i];
    return nullptr;
}

ProcAddressHook currentHook = nullptr;

} // namespace

std::size_t knownProcNameCount() {
    return known().count;
}

const char* knownProcName(std::size_t index) {
    return index < known().count ? known().procs[index]->name : nullptr;
}

ProcAddressHook setProcAddressHook(ProcAddressHook hook) {
    ProcAddressHook previous = currentHook;
    currentHook = hook;
    return previous;
}

PROC wglGetProcAddress(const char* name) {
    if (currentHook)
        return currentHook(name);
    if (!name || !*name || !glXGetCurrentContext())
        return 0;
    const KnownProc* found = findKnown(name);
    if (!found)
        return 0;
    if (found->driver) {
        void* driver = reinterpret_cast<void*>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(found->name)));
        if (!driver)
            return 0;
        *found->driver = driver;
    }
    return found->entry;
}
