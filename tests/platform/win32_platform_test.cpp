// The Win32 pieces under the shared code: executable memory, thunks run through the system's
// CallWindowProcA, the rounding of the client size at a display's DPI, the clocks and the decimal
// separator.
#include "glext/thunk_calls.h"
#include "platform/exec_memory.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "platform/virtual_protect.h"
#include "platform/winapi.h"
#include "platform/window_size.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::int32_t __attribute__((stdcall)) weighted(std::int32_t a, std::int32_t b, std::int32_t c) {
    return a + 10 * b + 100 * c;
}

TEST(ExecMemory, blocksAreZeroedNeverWritableAndExecutableAtOnceAndFromOneSection) {
    ExecBlock first = allocExec(64);
    ASSERT_NE(first.data, nullptr);
    ASSERT_NE(first.view, nullptr);
    EXPECT_EQ(pageProtection(first.data), DWORD(PAGE_EXECUTE_READ));
    EXPECT_EQ(pageProtection(first.view), DWORD(PAGE_READWRITE));
    first.writable()[0] = 0xCC;
    EXPECT_EQ(first.data[0], 0xCC) << "two views of the same bytes";
    ExecBlock second = allocExec(64);
    ASSERT_NE(second.data, nullptr);
    for (std::size_t i = 0; i < second.size; ++i)
        ASSERT_EQ(second.data[i], 0) << i;
    EXPECT_EQ(execArenaMappings(), 1);
    releaseExec(first);
    releaseExec(second);
}

TEST(CallThunk, runsAStdcallFunctionThroughTheSystemsCallWindowProc) {
    const auto address = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&weighted));
    EXPECT_EQ(callByAddress(address, {1, 2, 3}), 321);
    EXPECT_EQ(callByAddress(address, {-4, 0, 7}), 696);
}

// The window's size is rounded as the system's own MulDiv rounds.
TEST(ClientSize, mulDivIsTheSystemsMulDiv) {
    const struct {
        int number, numerator, denominator;
    } cases[] = {{3195, 144, 1440},  {4680, 120, 1440},  {3195, 120, 1440}, {-3195, 144, 1440},
                 {3195, -144, 1440}, {3195, 144, -1440}, {5, 1, 2},         {-5, 1, 2},
                 {7, 1, 0},          {0x40000000, 8, 2}, {50, 144, 96},     {9, 144, 96}};
    for (const auto& c : cases) {
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator),
                  MulDiv(c.number, c.numerator, c.denominator))
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(Clocks, theTickAndThePerformanceCounterAdvance) {
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    const DWORD start = GetTickCount();
    while (GetTickCount() == start) {
    }
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_GT(after.QuadPart, before.QuadPart);
}

// The system looks resources up by type and name regardless of case (our Linux table does not).
TEST(Resources, areTheExecutablesOwnFoundRegardlessOfCase) {
    const auto arb = findResource("GLEXT", "ARB");
    EXPECT_EQ(arb.size(), 4204u);
    EXPECT_EQ(findResource("GLEXT", "EXT").size(), 3888u);
    EXPECT_EQ(findResource("GLEXT", "WGLEXT").size(), 1756u);
    EXPECT_EQ(findResource("glext", "arb").data(), arb.data());
    EXPECT_TRUE(findResource("GLEXT", "NV").empty());
    EXPECT_TRUE(findResource("RCDATA", "ARB").empty());
}

// The run of this test names the separator that its locale settings give.
TEST(Locale, theDecimalSeparatorIsTheUsersOwn) {
    const char* expected = std::getenv("QUOR_EXPECTED_DECIMAL");
    if (!expected)
        GTEST_SKIP() << "QUOR_EXPECTED_DECIMAL is not set";
    EXPECT_EQ(localeDecimalPoint(), expected[0]);
}

} // namespace
