// ClsGLext_ARB: typed access to 204 ARB entry points through a dispatch table whose entries
// are bound, at creation, by a jump written over each entry's code.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

class ClsGLext_ARB {
  public:
    // Binds every entry to what wglGetProcAddress gives for the names of the "ARB" list;
    // needs the current context. An entry that gets 0 keeps its stub, which does nothing, and
    // so does one whose code the system refuses to make writable (said on standard error).
    ClsGLext_ARB();
    ClsGLext_ARB(const ClsGLext_ARB&) = delete;
    ClsGLext_ARB& operator=(const ClsGLext_ARB&) = delete;

    // The entries, each a call through the dispatch table (stdcall, object pointer first).
    // The running viewer calls only glActiveTextureARB (unit_switch.h); spare_wrappers.h reaches
    // six more; the rest are there for the interface.
#define ARB_ENTRY(entry, name, result, params, args, words) result name params;
#include "resources/arb_entries.inc"
#undef ARB_ENTRY

    std::uint32_t addRef();
    std::uint32_t release(); // the object goes with the last reference

    // The dispatch table; the object's first word points at it.
    const std::uint32_t* dispatchTable() const {
        return table_;
    }

  private:
    ~ClsGLext_ARB() = default;
    std::int32_t patchEntry(std::int16_t slot, std::int32_t target);

    const std::uint32_t* table_;
    std::uint32_t references_ = 1;
    int refused_ = 0;     // entries whose code the system refused to make writable
    int notRestored_ = 0; // entries bound whose code's protection could not be restored

    friend struct ClsGLext_ARBAccess;
};

// The class's private operations, for its dispatch table and its tests.
struct ClsGLext_ARBAccess {
    // Binds slot (from 1) to target and returns the code address found in the slot. Writes
    // nothing when the slot already points at target, when target is 0, for a slot that is not
    // an entry's, or when the code's protection cannot be changed.
    static std::int32_t patchEntry(ClsGLext_ARB& object, std::int16_t slot, std::int32_t target) {
        return object.patchEntry(slot, target);
    }
};
