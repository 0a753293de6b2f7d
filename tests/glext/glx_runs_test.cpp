// Thunks, the bound entry table and the layer's entry points, run against the GLX driver with a
// context current; the Linux layer's hooks and framebuffer configurations show what they did.
// GoogleTest first: Xlib's None and Bool macros must not reach its headers.
#include <gtest/gtest.h>

#include "stack_probe.h"
#include "syscall_probe.h"

#include "glext/arb_dispatch.h"
#include "glext/call_thunk.h"
#include "glext/cls_glext_arb.h"
#include "glext/ext_queries.h"
#include "glext/jump_stub.h"
#include "glext/thunk_calls.h"
#include "platform/linux/glx_proc_address.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_message_box.h"
#include "platform/pixel_format_arb.h"
#include "platform/virtual_protect.h"
#include "platform/winapi.h"
#include "tests/support/gl_test_context.h"

#include <GL/gl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Addresses travel as 32-bit words throughout these tests, which keeps them whole only in a 32-bit
// program.
std::uint32_t addressOf(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
// Signed, because callByAddress takes its target as an int32; an address in the upper half of the
// address space becomes negative and keeps its bits.
template <class F> std::int32_t codeOf(F* f) {
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(f));
}

// Returns a copy, so bytes taken before a binding can be compared with the code after it. All n
// bytes must be readable.
Bytes codeAt(std::uint32_t address, std::size_t n) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address));
    return Bytes(p, p + n);
}

// Starts at -1, so a query that writes nothing does not pass for one of the expected values.
GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// One context serves the whole suite, and GL state therefore carries over from test to test. That
// is why the tests put the active texture unit back to 0 after changing it.
class GlRuns : public testing::Test {
  protected:
    static void SetUpTestSuite() { gl = new GlTestContext(); }
    static void TearDownTestSuite() {
        delete gl;
        gl = nullptr;
    }
    // Made current before each test, because some tests release the context on the way; a failed
    // assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(gl->ok());
        ASSERT_TRUE(gl->makeCurrent());
    }
    static GlTestContext* gl;
};
GlTestContext* GlRuns::gl = nullptr;

// Targets of our own that record what reached them, in the driver's stdcall convention.
#define QUOR_TARGET __attribute__((stdcall, force_align_arg_pointer))
// The targets replace args on each call but add to calls, which is not reset. Tests therefore note
// the count first and compare with that.
struct Seen {
    std::vector<std::uint32_t> args;
    int calls = 0;
} seen;

// The targets return values with the top bit set, so that a result cut short or altered on its way
// through int32 would show.
std::uint32_t QUOR_TARGET target0() {
    seen = {{}, seen.calls + 1};
    return 0x80000000u;
}
std::uint32_t QUOR_TARGET target1(std::uint32_t a) {
    seen = {{a}, seen.calls + 1};
    return 0xFFFFFFFFu;
}
// Each argument has a parameter of its own, so a thunk that pushed them in the wrong order would
// record them reversed.
std::uint32_t QUOR_TARGET target6(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                  std::uint32_t d, std::uint32_t e, std::uint32_t f) {
    seen = {{a, b, c, d, e, f}, seen.calls + 1};
    return 0x80000006u;
}
std::uint32_t QUOR_TARGET target11(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                   std::uint32_t d, std::uint32_t e, std::uint32_t f,
                                   std::uint32_t g, std::uint32_t h, std::uint32_t i,
                                   std::uint32_t j, std::uint32_t k) {
    seen = {{a, b, c, d, e, f, g, h, i, j, k}, seen.calls + 1};
    return 0xC000000Bu;
}

// One target with the words to pass and the result it must give; address and arguments are signed
// as callByAddress wants them, while result is unsigned to match the targets.
struct TargetCase {
    const char* what;
    std::int32_t address;
    std::vector<std::int32_t> arguments;
    std::uint32_t result;
};

std::vector<TargetCase> targetCases() {
    return {
        {"0 arguments", codeOf(&target0), {}, 0x80000000u},
        {"1 argument", codeOf(&target1), {-7}, 0xFFFFFFFFu},
        {"6 arguments", codeOf(&target6), {1, 2, 3, 4, 5, 6}, 0x80000006u},
        {"11 arguments",
         codeOf(&target11),
         {11, 22, 33, 44, 55, 66, 77, 88, 99, 110, static_cast<std::int32_t>(0x80000000u)},
         0xC000000Bu},
    };
}

TEST_F(GlRuns, callByAddressPassesTheArgumentsInOrderAndTheResultUnchanged) {
    for (const TargetCase& c : targetCases()) {
        SCOPED_TRACE(c.what);
        const int calls = seen.calls;
        const std::int32_t result = callByAddress(c.address, c.arguments);
        EXPECT_EQ(seen.calls, calls + 1);
        EXPECT_EQ(static_cast<std::uint32_t>(result), c.result);
        // All the targets' results lie at 0x80000000 or above, so this holds for every case.
        EXPECT_LT(result, 0) << "the top bit comes back as a negative int32";
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(seen.args.size(), c.arguments.size());
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(seen.args[i], static_cast<std::uint32_t>(c.arguments[i])) << i;
    }
}

// The thunk called as CallWindowProcA calls it (stdcall, four words): esp measured around it.
TEST_F(GlRuns, aThunkLeavesTheStackAsItFoundIt) {
    for (const TargetCase& c : targetCases()) {
        SCOPED_TRACE(c.what);
        // Does by hand what callByAddress does before it runs the thunk, so that the start address
        // is at hand for inspecting and probing the code.
        resetThunkState();
        thunkState().thunkTarget = c.address;
        // Element 0 is a placeholder and the real arguments begin at index 1, so the list is one
        // longer than the argument count.
        thunkState().thunkArgs.assign(1, 0);
        for (std::int32_t a : c.arguments)
            thunkState().thunkArgs.push_back(a);
        const std::int32_t start = buildThunk();
        // The bytes that run: the call's displacement, from the end of the call, leads to the
        // target.
        const std::size_t n = c.arguments.size();
        const Bytes thunk = codeAt(static_cast<std::uint32_t>(start), thunkLength(n));
        // Six bytes come before the arguments and each argument takes five, so with 6 arguments
        // the call opcode is at offset 36, its displacement at 37 to 40, and the next instruction
        // at 41.
        ASSERT_EQ(thunk[6 + 5 * n], 0xE8);
        std::uint32_t displacement = 0;
        // Copied rather than read through a pointer, because the offset 7 + 5n need not be a
        // multiple of 4.
        std::memcpy(&displacement, &thunk[7 + 5 * n], 4);
        // The sum is unsigned and wraps at 32 bits, so it also comes out right for a target that
        // lies below the thunk.
        EXPECT_EQ(static_cast<std::uint32_t>(start) + 11 + 5 * n + displacement,
                  static_cast<std::uint32_t>(c.address));
        const std::uint32_t windowProcWords[4] = {0x1111, 0x2222, 0x3333, 0x4444};
        std::uint32_t eax = 0;
        // A result of 0 means that esp came back where it was: the thunk removed the four window
        // procedure words itself, however many arguments it passed on to the target.
        EXPECT_EQ(probeStdcall(static_cast<std::uint32_t>(start), windowProcWords, 4, &eax), 0);
        EXPECT_EQ(eax, c.result);
        EXPECT_EQ(seen.args.size(), c.arguments.size());
    }
}

TEST_F(GlRuns, callByAddress0CallsNothing) {
    const int calls = seen.calls;
    EXPECT_EQ(callByAddress(0, {1, 2, 3}), 0);
    EXPECT_EQ(seen.calls, calls);
    // One byte is the size the code has after a reset, so the state was cleared but nothing was
    // built, even though three arguments were given.
    EXPECT_EQ(thunkState().thunkCode.size, 1u) << "no thunk is written";
}

TEST_F(GlRuns, callByAddressReachesTheDriverThroughTheFacade) {
    const std::int32_t address =
        static_cast<std::int32_t>(wglGetProcAddress("glClientActiveTexture"));
    ASSERT_NE(address, 0);
    // Going to unit 1 and back to unit 0 makes sure that at least one of the calls has to change
    // the state, and leaves the default for the next test.
    callByAddress(address, {GL_TEXTURE1_ARB});
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE1_ARB);
    callByAddress(address, {GL_TEXTURE0_ARB});
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);
}

// The last box shown, with a running count, in place of a window that would wait for a click.
struct Box {
    std::string text, caption;
    std::uint32_t type = 0;
    int shown = 0;
} box;

int recordBox(const char* text, const char* caption, std::uint32_t type) {
    // The old count is read before the assignment replaces the whole struct.
    box = {text, caption, type, box.shown + 1};
    return IDOK;
}

TEST_F(GlRuns, anUnknownNameShowsTheBoxOnEveryCallAndCallsNothing) {
    // The hook is global and is put back on the last line. The checks in between are all EXPECT,
    // so that a failed one does not leave the test before that.
    const MessageBoxHook previous = setMessageBoxHook(recordBox);
    box = {};
    // Three rounds, because a lookup that failed once must be tried and reported again the next
    // time.
    for (int call = 1; call <= 3; ++call) {
        // Fills the thunk state with a real target and six arguments; otherwise the empty state
        // checked below might merely be what was there before.
        callByAddress(codeOf(&target6), {1, 2, 3, 4, 5, 6}); // leave a thunk behind
        const int calls = seen.calls;
        EXPECT_EQ(callByName("glNoSuchEntryPointARB", {1, 2}), 0);
        EXPECT_EQ(box.shown, call);
        EXPECT_EQ(box.text, "Function entry not found");
        EXPECT_EQ(box.caption, "Quor");
        EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(seen.calls, calls);
        // The state after a failed lookup is the reset one: the placeholder argument alone, a
        // single zero byte of code and no target.
        const ThunkState& s = thunkState();
        EXPECT_EQ(s.thunkArgs, std::vector<std::int32_t>{0});
        EXPECT_EQ(s.thunkCode.size, 1u);
        EXPECT_EQ(s.thunkCode.data[0], 0);
        EXPECT_EQ(s.thunkTarget, 0);
    }
    // A known name shows nothing and reaches the driver.
    EXPECT_EQ(callByName("glActiveTextureARB", {GL_TEXTURE1_ARB}), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(box.shown, 3);
    setMessageBoxHook(previous);
}

TEST_F(GlRuns, wglGetProcAddressKnowsTheSystemsNamesOnlyWhileAContextIsCurrent) {
    // 203 entries of the table, at index 0 to 202 for entry 1 to 203, and two further names at 203
    // and 204.
    ASSERT_EQ(knownProcNameCount(), 205u);
    for (int entry = 1; entry <= 203; ++entry)
        EXPECT_STREQ(knownProcName(static_cast<std::size_t>(entry - 1)), arbEntryName(entry));
    EXPECT_STREQ(knownProcName(203), "glClientActiveTexture");
    EXPECT_STREQ(knownProcName(204), "wglChoosePixelFormatARB");
    for (std::size_t i = 0; i < knownProcNameCount(); ++i)
        EXPECT_NE(wglGetProcAddress(knownProcName(i)), 0u) << knownProcName(i);
    // This name leads to the layer's own function, which chooses among GLX configurations.
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"),
              static_cast<PROC>(codeOf(&wglChoosePixelFormatARB)));

    // The match is exact: a missing suffix, different case or a trailing space is enough to make a
    // name unknown. glClampColorARB is entry 204 of the table, and because it is not found here
    // its entry is never bound.
    const char* const others[] = {"",
                                  "glClampColorARB",
                                  "glActiveTexture",
                                  "glactivetexturearb",
                                  "glActiveTextureARB ",
                                  "wglSwapIntervalEXT",
                                  "glNoSuchEntryPointARB"};
    for (const char* name : others)
        EXPECT_EQ(wglGetProcAddress(name), 0u) << '"' << name << '"';
    EXPECT_EQ(wglGetProcAddress(nullptr), 0u);

    // Without a current context even the known names give 0, as on Windows, where
    // wglGetProcAddress needs one.
    ASSERT_TRUE(gl->release());
    for (std::size_t i = 0; i < knownProcNameCount(); ++i)
        EXPECT_EQ(wglGetProcAddress(knownProcName(i)), 0u) << knownProcName(i);
    EXPECT_TRUE(gl->makeCurrent());
}

// Binding, then the entries run: bytes, stack, state.
TEST_F(GlRuns, boundEntriesReachTheDriver) {
    // The constructor does the binding: it writes jumps over the stubs that the table's entries
    // start with.
    ClsGLext_ARB* object = new ClsGLext_ARB();
    const std::uint32_t* table = object->dispatchTable();

    // slotOfEntry counts from 1 and the table from 0, hence the subtraction at every use.
    const std::uint32_t entry1 = table[slotOfEntry(1) - 1];
    // Jump code is built apart from the table for the address the lookup gives and compared byte
    // for byte, which shows where the entry leads before anything runs it.
    const auto expected =
        jumpStub(static_cast<std::int32_t>(wglGetProcAddress("glActiveTextureARB")));
    EXPECT_EQ(codeAt(entry1, 10), Bytes(expected.begin(), expected.end()));
    const std::uint32_t clamp = table[slotOfEntry(204) - 1];
    EXPECT_EQ(codeAt(clamp, 5), (Bytes{0x31, 0xC0, 0xC2, 0x0C, 0x00}))
        << "glClampColorARB keeps its stub";

    // Entry 1 with GL_TEXTURE1_ARB, esp measured.
    const std::uint32_t words[] = {addressOf(object), GL_TEXTURE1_ARB};
    std::uint32_t eax = 0;
    EXPECT_EQ(probeStdcall(entry1, words, 2, &eax), 0);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1_ARB);
    object->glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0_ARB);

    // Doubles: two words each, low half first.
    object->glMultiTexCoord4dARB(GL_TEXTURE1_ARB, 0.25, 0.5, 0.75, 2.0);
    const double raw[4] = {-1.5, 3.0, 0.125, 1.0};
    // Ten words in all: the object, the texture unit and four doubles of two words each. The copy
    // gives the order in which the processor keeps the halves in memory.
    std::uint32_t dwords[10] = {addressOf(object), GL_TEXTURE0_ARB};
    std::memcpy(dwords + 2, raw, sizeof raw);
    EXPECT_EQ(probeStdcall(table[slotOfEntry(27) - 1], dwords, 10, &eax), 0);
    double coords[4] = {};
    // The query reports the coordinates of the active unit only, so each unit is selected before
    // it is read.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetDoublev(GL_CURRENT_TEXTURE_COORDS, coords);
    EXPECT_EQ(coords[0], 0.25);
    EXPECT_EQ(coords[1], 0.5);
    EXPECT_EQ(coords[2], 0.75);
    EXPECT_EQ(coords[3], 2.0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetDoublev(GL_CURRENT_TEXTURE_COORDS, coords);
    EXPECT_EQ(coords[0], -1.5);
    EXPECT_EQ(coords[1], 3.0);
    EXPECT_EQ(coords[2], 0.125);
    EXPECT_EQ(coords[3], 1.0);

    // An entry with a result.
    GLuint buffer = 0;
    object->glGenBuffersARB(1, &buffer);
    ASSERT_NE(buffer, 0u);
    // A generated name counts as a buffer only once it has been bound, so without this the next
    // check would see GL_FALSE.
    object->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    EXPECT_EQ(object->glIsBufferARB(buffer), GL_TRUE);
    const std::uint32_t isWords[] = {addressOf(object), buffer};
    EXPECT_EQ(probeStdcall(table[slotOfEntry(145) - 1], isWords, 2, &eax), 0);
    EXPECT_EQ(eax, 1u);
    // A name that was never generated, to show that eax carries the driver's answer and not a
    // constant 1.
    const std::uint32_t notWords[] = {addressOf(object), buffer + 1000};
    probeStdcall(table[slotOfEntry(145) - 1], notWords, 2, &eax);
    EXPECT_EQ(eax, 0u);
    object->glDeleteBuffersARB(1, &buffer);
    EXPECT_EQ(object->glIsBufferARB(buffer), GL_FALSE);

    // glClampColorARB does nothing and returns.
    const std::uint32_t clampWords[] = {addressOf(object), GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE};
    EXPECT_EQ(probeStdcall(clamp, clampWords, 3, &eax), 0);
    EXPECT_EQ(eax, 0u);
    // GL keeps an error until it is read, so this also speaks for the calls made earlier in this
    // test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    object->release();
}

TEST_F(GlRuns, wglChoosePixelFormatARBPicksMatchingConfigurations) {
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                              1,
                              WGL_SUPPORT_OPENGL_ARB,
                              1,
                              WGL_DOUBLE_BUFFER_ARB,
                              1,
                              WGL_COLOR_BITS_ARB,
                              24,
                              WGL_DEPTH_BITS_ARB,
                              16,
                              0,
                              0};
    const float none[2] = {0, 0};
    int formats[8] = {};
    unsigned count = 0;
    // Goes through the lookup and a thunk, so the six arguments are words and the pointers among
    // them are narrowed to 32 bits. The return value is the success flag; the number of matches
    // arrives in count.
    const std::int32_t ok =
        callByName("wglChoosePixelFormatARB", {0, static_cast<std::int32_t>(addressOf(attributes)),
                                               static_cast<std::int32_t>(addressOf(none)), 8,
                                               static_cast<std::int32_t>(addressOf(formats)),
                                               static_cast<std::int32_t>(addressOf(&count))});
    EXPECT_EQ(ok, 1);
    ASSERT_GE(count, 1u);
    GLXFBConfig* configs = nullptr;
    // A pixel format is the position in this list counted from 1, so format 1 is configs[0]. The
    // bounds are asserted before the list is indexed.
    const int total = glxConfigs(&configs);
    for (unsigned k = 0; k < count; ++k) {
        ASSERT_GE(formats[k], 1);
        ASSERT_LE(formats[k], total);
        GLXFBConfig config = configs[formats[k] - 1];
        int doubleBuffer = 0, red = 0, depth = 0, drawable = 0;
        glXGetFBConfigAttrib(x11Display(), config, GLX_DOUBLEBUFFER, &doubleBuffer);
        glXGetFBConfigAttrib(x11Display(), config, GLX_RED_SIZE, &red);
        glXGetFBConfigAttrib(x11Display(), config, GLX_DEPTH_SIZE, &depth);
        glXGetFBConfigAttrib(x11Display(), config, GLX_DRAWABLE_TYPE, &drawable);
        EXPECT_TRUE(doubleBuffer);
        // Sizes are minimums, so a configuration with more is a match too; 24 colour bits are
        // taken here as at least 8 of red.
        EXPECT_GE(red, 8);
        EXPECT_GE(depth, 16);
        EXPECT_TRUE(drawable & GLX_WINDOW_BIT);
    }
    // A request that nothing can meet is still a successful call with 0 matches. The 99 makes sure
    // that the 0 was written and not left over.
    const int impossible[] = {WGL_DEPTH_BITS_ARB, 1000, 0, 0};
    count = 99;
    EXPECT_EQ(wglChoosePixelFormatARB(nullptr, impossible, none, 8, formats, &count), 1);
    EXPECT_EQ(count, 0u);
    // An attribute the layer does not know fails the call as a whole, unlike a value that cannot
    // be met.
    const int unknown[] = {0x7777, 1, 0, 0};
    EXPECT_EQ(wglChoosePixelFormatARB(nullptr, unknown, none, 8, formats, &count), 0);
}

TEST_F(GlRuns, theDriversExtensionsAreListedAndFound) {
    const std::string list = getExtensionList();
    // Every space has become a line end, so none is left in the list and a name is followed
    // directly by its line end.
    EXPECT_NE(list.find("GL_ARB_multitexture\r\n"), std::string::npos);
    EXPECT_EQ(list.find(' '), std::string::npos);
    EXPECT_TRUE(isExtensionSupported("GL_ARB_multitexture"));
    // The name cut by one letter is contained in the driver's string but is not a word of it.
    EXPECT_FALSE(isExtensionSupported("GL_ARB_multitextur"));

    // Whether multisampling exists depends on the driver, so either answer is accepted, as long as
    // the flag agrees and a reported format is real.
    const bool found = initMultisample(0, 0, 0, 0);
    EXPECT_EQ(found, arbMultisampleSupported);
    if (found) {
        GLXFBConfig* configs = nullptr;
        ASSERT_GE(arbMultisampleFormat, 1);
        ASSERT_LE(arbMultisampleFormat, glxConfigs(&configs));
        int samples = 0;
        glXGetFBConfigAttrib(x11Display(), configs[arbMultisampleFormat - 1], GLX_SAMPLES,
                             &samples);
        // The fewest samples initMultisample asks for is 2, on its second try.
        EXPECT_GE(samples, 2);
    }

    ASSERT_TRUE(gl->release());
    EXPECT_EQ(getExtensionList(), "");
    EXPECT_FALSE(isExtensionSupported("GL_ARB_multitexture"));
    // Without a context there is no extension string, so an earlier finding is withdrawn instead
    // of being returned again.
    EXPECT_FALSE(initMultisample(0, 0, 0, 0));
    EXPECT_FALSE(arbMultisampleSupported);
    EXPECT_TRUE(gl->makeCurrent());
}

// No free file descriptor while it lives: the soft limit is lowered and every descriptor below it
// taken, so that opening any file fails with EMFILE.
class DescriptorsExhausted {
  public:
    DescriptorsExhausted() {
        // Only the soft limit is changed, which a process may raise again up to the hard limit
        // without privileges; the destructor relies on that.
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // Keeps the loop below short, since the original limit can be very large.
        low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        // dup gives the lowest free descriptor, so repeating it fills every gap below the limit.
        // Descriptor 0 has to be open for this; otherwise the loop ends at once with another error
        // and exhausted() is false.
        for (int fd; (fd = dup(0)) >= 0;)
            taken_.push_back(fd);
        exhausted_ = errno == EMFILE;
    }
    ~DescriptorsExhausted() {
        for (int fd : taken_)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool exhausted() const { return exhausted_; }

  private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool exhausted_ = false;
};

// What a child process checks; it ends with status 0 when every check held.
bool check(bool holds, const char* what) {
    if (!holds)
        std::fprintf(stderr, "failed: %s\n", what);
    return holds;
}

// Binds the entry table in a fresh process, where the protections of the program's code have not
// been read yet, with no descriptor left to read them: every entry stays unbound, its code and
// its protection as they were, and calling one does nothing. Once descriptors are free again,
// binding works.
TEST_F(GlRuns, bindingWithoutAFreeDescriptorLeavesTheEntriesUnboundAndCallable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: nothing read before
    const auto child = [] {
        // The table is fetched without constructing an object, so the bytes copied from entry 1
        // are those from before any binding.
        const std::uint32_t* table = arbDispatchTable();
        const std::uint32_t entry1 = table[slotOfEntry(1) - 1];
        const Bytes before = codeAt(entry1, 10);
        bool ok = true;
        ClsGLext_ARB* object = nullptr;
        {
            // The inner scope limits the shortage to the one construction; the descriptors are
            // back for the checks and for the second binding.
            DescriptorsExhausted none;
            ok &= check(none.exhausted(), "descriptors exhausted");
            object = new ClsGLext_ARB();
        }
        ok &= check(codeAt(entry1, 10) == before, "entry 1 keeps its stub");
        ok &= check(pageProtection(reinterpret_cast<void*>(entry1)) == PAGE_EXECUTE_READ,
                    "the code keeps its protection");
        object->glActiveTextureARB(GL_TEXTURE1_ARB); // the stub: returns, does nothing
        // The context belongs to this fresh process, so unit 0 is the initial state, and a call
        // that reached the driver would have moved it to unit 1.
        ok &= check(integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE0_ARB, "the call did nothing");
        // A new object tries the binding again, so the failure of the first attempt must not have
        // been remembered as final.
        ClsGLext_ARB* again = new ClsGLext_ARB();
        again->glActiveTextureARB(GL_TEXTURE1_ARB);
        ok &= check(integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE1_ARB, "bound with descriptors free");
        std::fflush(stderr);
        // Ends the child on the spot, without running exit handlers or destructors, with a status
        // that says whether all checks held.
        _exit(ok ? 0 : 1);
    };
    // The pattern is anchored at both ends: the message must appear once and alone, so a line
    // printed by check() would fail the test too. 203 is the number of entries that can be bound,
    // all but glClampColorARB.
    EXPECT_EXIT(child(), testing::ExitedWithCode(0),
                "^quor: the entry table's code could not be made writable; 203 entries stay "
                "unbound\n$");
}

// The protections of the program's code are read once: after one binding, a later one needs no
// descriptor at all.
TEST_F(GlRuns, bindingReadsTheCodesProtectionsOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [] {
        const std::uint32_t entry1 = arbDispatchTable()[slotOfEntry(1) - 1];
        // Taken before the first binding, so that it can be written back to undo that binding for
        // entry 1.
        const Bytes stub = codeAt(entry1, 10);
        // Constructed only for its effect on the shared code: this is the binding that reads the
        // protections.
        new ClsGLext_ARB();
        // Unbind entry 1 again, so that the next binding has to write it.
        void* at = reinterpret_cast<void*>(entry1);
        std::uint32_t previous = 0, ignored = 0;
        // Code pages are not writable, so the entry is opened for the copy and then given back the
        // protection reported in previous.
        bool ok = check(VirtualProtect(at, stub.size(), PAGE_EXECUTE_READWRITE, &previous),
                        "opened entry 1");
        std::memcpy(at, stub.data(), stub.size());
        ok &= check(VirtualProtect(at, stub.size(), previous, &ignored), "closed entry 1");
        ClsGLext_ARB* object = nullptr;
        {
            DescriptorsExhausted none;
            ok &= check(none.exhausted(), "descriptors exhausted");
            // Has to make entry 1 writable once more, which can succeed now only with the
            // protections remembered from the first binding.
            object = new ClsGLext_ARB();
        }
        // The stub would leave unit 0 active, so unit 1 proves that the jump was written again.
        object->glActiveTextureARB(GL_TEXTURE1_ARB);
        ok &= check(integer(GL_ACTIVE_TEXTURE) == GL_TEXTURE1_ARB, "entry 1 bound again");
        ok &= check(pageProtection(at) == PAGE_EXECUTE_READ, "the code's protection restored");
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
    };
    // Nothing may appear on stderr: neither the message about unbound entries nor a failed check.
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "^$");
}

// The thunk's memory comes from the arena: once warm, a call through a thunk or a bound entry
// makes no system call.
TEST_F(GlRuns, steadyStateCallsMakeNoSystemCall) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator makes system calls of its own";
#endif
    SyscallProbe probe;
    if (!probe.supported())
        GTEST_SKIP() << "the kernel offers no syscall user dispatch";
    const auto facade = static_cast<std::int32_t>(wglGetProcAddress("glClientActiveTexture"));
    ClsGLext_ARB* object = new ClsGLext_ARB();
    // One call through a thunk and one through a bound entry. The unit alternates between 0 and 1,
    // so the argument in the thunk changes from one round to the next.
    const auto cycle = [&](int i) {
        const GLenum unit = GL_TEXTURE0_ARB + static_cast<GLenum>(i & 1);
        callByAddress(facade, {static_cast<std::int32_t>(unit)});
        object->glActiveTextureARB(unit);
    };
    // Warm-up outside the probe, so that one-time work such as first allocations is not counted.
    for (int i = 0; i < 100; ++i)
        cycle(i);
    probe.arm();
    for (int i = 0; i < 5000; ++i)
        cycle(i);
    EXPECT_EQ(probe.disarm(), 0);
    // A control: a count of 0 above means something only if the probe does notice a call that
    // certainly enters the kernel.
    probe.arm();
    getppid();
    EXPECT_EQ(probe.disarm(), 1) << "the probe sees a system call";
    object->release();
}

} // namespace
