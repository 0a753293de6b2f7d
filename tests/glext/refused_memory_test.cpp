// Thunks and binding where the kernel refuses executable memory as hardened systems do. Each
// test runs in a fresh process of its own, since the refusal cannot be lifted and the thunk
// memory is mapped once.
#include "glext/arb_dispatch.h"
#include "glext/cls_glext_arb.h"
#include "glext/thunk_calls.h"
#include "platform/exec_memory.h"
#include "platform/winapi.h"
#include "tests/support/refused_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int calls = 0;
std::uint32_t __attribute__((stdcall, force_align_arg_pointer)) target(std::uint32_t a) {
    ++calls;
    return a + 1;
}

std::int32_t targetAddress() {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&target));
}

// What a child process checks; it ends with status 0 when every check held.
bool check(bool holds, const char* what) {
    if (!holds)
        std::fprintf(stderr, "failed: %s\n", what);
    return holds;
}

[[noreturn]] void endChild(bool ok) {
    std::fflush(stderr);
    _exit(ok ? 0 : 1);
}

class RefusedMemory : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Never writable and executable at once, the thunks still run; the entry table's code cannot be
// opened for writing, so an entry keeps its stub, and binding says so once.
TEST_F(RefusedMemory, withoutWritableExecutableMemoryThunksRunAndEntriesStayUnbound) {
    const auto child = [] {
        bool ok = check(refuseMemory(MemoryPolicy::noWritableExecutable), "filter installed");
        void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ok &= check(probe == MAP_FAILED, "writable and executable memory is refused");
        for (std::int32_t a = 1; a <= 3; ++a)
            ok &= check(callByAddress(targetAddress(), {a}) == a + 1, "the thunk ran");
        ok &= check(calls == 3, "three calls");

        ClsGLext_ARB* object = new ClsGLext_ARB(); // no context: every lookup gives 0
        const std::uint32_t code = object->dispatchTable()[slotOfEntry(203) - 1];
        const std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(code),
                                               reinterpret_cast<std::uint8_t*>(code) + 10);
        ClsGLext_ARBAccess::patchEntry(*object, static_cast<std::int16_t>(slotOfEntry(203)),
                                       targetAddress());
        ok &= check(std::memcmp(before.data(), reinterpret_cast<void*>(code), 10) == 0,
                    "entry 203 keeps its stub");
        const GLenum buffers[1] = {0};
        object->glDrawBuffersARB(1, buffers); // the stub: returns, does nothing
        ok &= check(calls == 3, "the entry called nothing");
        endChild(ok);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "^$");
}

// No executable memory at all for the thunks: said once, and every call does nothing.
TEST_F(RefusedMemory, withoutExecutableSharedMemoryThunkCallsAreSkippedAndSaidOnce) {
    const auto child = [] {
        bool ok = check(refuseMemory(MemoryPolicy::noSharedExecutable), "filter installed");
        for (std::int32_t a = 1; a <= 3; ++a)
            ok &= check(callByAddress(targetAddress(), {a}) == 0, "no result");
        ok &= check(calls == 0, "nothing called");
        ok &= check(allocExec(16).data == nullptr, "no block");
        endChild(ok);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0),
                "^quor: the system refused executable memory for the call thunks \\(Permission "
                "denied\\); calls through them are skipped\n$");
}

} // namespace
