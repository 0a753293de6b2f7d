// The decimal separator of the user's locale settings on Linux.
#include "platform/locale.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The user's locale comes from the environment; a locale with a comma is compiled into a
// folder of the test's own, so the machine need not have it installed.
class LocaleDecimalPoint : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
        unsetenv("LC_NUMERIC");
    }
    // Compiles `source` (a locale definition of the system's i18n sources) as `name`.
    bool compileLocale(const std::string& source, const std::string& name) {
        const std::string command =
            "localedef -c -i " + source + " -f UTF-8 " + folder_.file(name) + " >/dev/null 2>&1";
        std::system(command.c_str());
        return std::filesystem::exists(folder_.file(name) + "/LC_NUMERIC");
    }
    TempFolder folder_;
};

TEST_F(LocaleDecimalPoint, IsThePointInTheCLocale) {
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(localeDecimalPoint(), '.');
}

TEST_F(LocaleDecimalPoint, AnUnknownLocaleFallsBackToThePoint) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(localeDecimalPoint(), '.');
}

TEST_F(LocaleDecimalPoint, IsTheCommaOfACommaLocaleAndLeavesTheProcessLocaleAlone) {
    if (!compileLocale("de_DE", "de_DE.UTF-8")) {
        GTEST_SKIP() << "localedef or the de_DE locale source is not available";
    }
    setenv("LOCPATH", folder_.path().c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(localeDecimalPoint(), ',');
    // The C locale of the process is untouched: printf still writes a point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");

    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(localeDecimalPoint(), ',');
}

} // namespace
