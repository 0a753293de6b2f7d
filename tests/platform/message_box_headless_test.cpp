// Without a display the message goes to the error stream, and the box counts as closed.
#include "platform/winapi.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxWithoutDisplay, writesTheTextToStderrAndReturnsOk) {
    testing::internal::CaptureStderr();
    const int result =
        MessageBoxA(nullptr, "Function entry not found", "Quor", MB_OK | MB_ICONERROR);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(written, "Quor: Function entry not found\n");
}

} // namespace
