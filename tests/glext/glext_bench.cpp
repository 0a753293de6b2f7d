// What a call costs: one callByAddress and one call through a bound entry, each beside a direct
// call of the same driver function, and whether steady-state thunk calls make a system call.
// The measurements take turns in blocks of calls, so that a busy machine slows them alike, and
// each figure is the median over the blocks.
// Run on a display with a GL context: tests/support/with_xvfb glext_bench [blocks] [calls]
#include "syscall_probe.h"

#include "glext/call_thunk.h"
#include "glext/cls_glext_arb.h"
#include "glext/thunk_calls.h"
#include "platform/winapi.h"
#include "tests/support/gl_test_context.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

GLenum unit(int i) {
    return GL_TEXTURE0_ARB + static_cast<GLenum>(i & 1);
}

struct Measurement {
    const char* what;
    std::function<void(int)> body;
    std::vector<double> nanoseconds; // per call, one figure per block
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs every measurement for one block of calls in turn, blocks times over.
void measureInTurns(std::vector<Measurement>& measurements, int blocks, int calls) {
    for (Measurement& m : measurements) // warm up
        for (int i = 0; i < calls; ++i)
            m.body(i);
    for (int block = 0; block < blocks; ++block) {
        for (Measurement& m : measurements) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < calls; ++i)
                m.body(i);
            const std::chrono::duration<double, std::nano> spent =
                std::chrono::steady_clock::now() - start;
            m.nanoseconds.push_back(spent.count() / calls);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 51;
    const int calls = argc > 2 ? std::atoi(argv[2]) : 10000;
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

    std::vector<Measurement> m = {
        {"glClientActiveTexture direct", [&](int i) { clientActive(unit(i)); }, {}},
        {"glClientActiveTexture through callByAddress",
         [&](int i) {
             const std::int32_t arguments[1] = {static_cast<std::int32_t>(unit(i))};
             callByAddress(facade, arguments);
         },
         {}},
        {"  of which writing the thunk, not running it",
         [&](int i) {
             resetThunkState();
             thunkState().thunkTarget = facade;
             thunkState().thunkArgs.assign({0, static_cast<std::int32_t>(unit(i))});
             buildThunk();
         },
         {}},
        {"glActiveTextureARB direct", [&](int i) { active(unit(i)); }, {}},
        {"glActiveTextureARB through the bound entry",
         [&](int i) { table->glActiveTextureARB(unit(i)); },
         {}},
    };
    measureInTurns(m, blocks, calls);

    std::printf("%d blocks of %d calls each, taking turns; ns per call:\n", blocks, calls);
    std::printf("  %-46s %8s %8s %8s\n", "", "median", "fastest", "slowest");
    for (const Measurement& x : m) {
        const auto [low, high] = std::minmax_element(x.nanoseconds.begin(), x.nanoseconds.end());
        std::printf("  %-46s %8.1f %8.1f %8.1f\n", x.what, median(x.nanoseconds), *low, *high);
    }

    SyscallProbe probe;
    if (!probe.supported()) {
        std::printf("system calls: cannot be observed (no syscall user dispatch)\n");
        return 0;
    }
    const int steady = 10000;
    probe.arm();
    for (int i = 0; i < steady; ++i) {
        const std::int32_t arguments[1] = {static_cast<std::int32_t>(unit(i))};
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
