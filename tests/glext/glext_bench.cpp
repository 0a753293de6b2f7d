// What a call costs: one callByAddress and one call through a bound entry, each beside a direct
// call of the same driver function, and whether steady-state thunk calls make a system call.
// Run on a display with a GL context: tests/support/with_xvfb glext_bench [calls]
#include "syscall_probe.h"

#include "glext/call_thunk.h"
#include "glext/cls_glext_arb.h"
#include "glext/mdl_ext.h"
#include "platform/win32.h"
#include "tests/support/gl_test_context.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template <class Body> double nanosecondsPerCall(int calls, Body body) {
    for (int i = 0; i < calls / 10; ++i) // warm up
        body(i);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        body(i);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

GLenum unit(int i) {
    return GL_TEXTURE0_ARB + static_cast<GLenum>(i & 1);
}

} // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
    GlTestContext gl;
    if (!gl.ok()) {
        std::fprintf(stderr, "no GL context (needs a display)\n");
        return 1;
    }
    const auto facade = static_cast<std::int32_t>(wglGetProcAddress("glClientActiveTexture"));
    ClsGLext_ARB* table = new ClsGLext_ARB();

    // The driver's own functions, as the layer's facades reach them.
    using Driver = void (*)(GLenum);
    const auto driverFunction = [](const char* name) {
        return reinterpret_cast<Driver>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
    };
    const Driver clientActive = driverFunction("glClientActiveTexture");
    const Driver active = driverFunction("glActiveTextureARB");

    const double direct1 = nanosecondsPerCall(calls, [&](int i) { clientActive(unit(i)); });
    const double thunk = nanosecondsPerCall(calls, [&](int i) {
        const std::vector<std::int32_t> arguments{static_cast<std::int32_t>(unit(i))};
        callByAddress(facade, arguments);
    });
    // Writing the thunk without running it.
    const double write = nanosecondsPerCall(calls, [&](int i) {
        resetThunkState();
        thunkState().thunkTarget = facade;
        thunkState().thunkArgs.assign({0, static_cast<std::int32_t>(unit(i))});
        buildThunk();
    });
    const double direct2 = nanosecondsPerCall(calls, [&](int i) { active(unit(i)); });
    const double entry =
        nanosecondsPerCall(calls, [&](int i) { table->glActiveTextureARB(unit(i)); });

    std::printf("calls per measurement: %d\n", calls);
    std::printf("glClientActiveTexture  direct %7.1f ns   callByAddress (thunk) %7.1f ns\n",
                direct1, thunk);
    std::printf("  of which writing the thunk, not running it:    %7.1f ns\n", write);
    std::printf("glActiveTextureARB     direct %7.1f ns   bound entry           %7.1f ns\n",
                direct2, entry);

    SyscallProbe probe;
    if (!probe.supported()) {
        std::printf("system calls: cannot be observed (no syscall user dispatch)\n");
        return 0;
    }
    const int steady = 10000;
    probe.arm();
    for (int i = 0; i < steady; ++i) {
        const std::vector<std::int32_t> arguments{static_cast<std::int32_t>(unit(i))};
        callByAddress(facade, arguments);
        table->glActiveTextureARB(unit(i));
    }
    const int seen = probe.disarm();
    table->release();
    std::printf("system calls during %d steady-state thunk and entry calls: %d\n", steady, seen);
    // The probe itself is sound: a deliberate one is seen.
    probe.arm();
    getppid();
    std::printf("system calls during one getppid(): %d\n", probe.disarm());
    return seen == 0 ? 0 : 2;
}
