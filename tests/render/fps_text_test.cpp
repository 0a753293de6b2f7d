#include "render/fps_overlay.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(FpsText, OneDecimalNoGroupingHalfAwayFromZero) {
    const struct {
        double fps;
        const char* text;
    } cases[] = {
        {0, "fps 0.0"},
        {59.96, "fps 60.0"},
        {1234.56, "fps 1234.6"},
        {0.04, "fps 0.0"},
        {60, "fps 60.0"},
        {0.25, "fps 0.3"}, // exact ties: printf's "%.1f" gives 0.2 and 1.8
        {1.75, "fps 1.8"},
        {0.05, "fps 0.1"},
        {0.35, "fps 0.4"}, // as written, not as the nearest binary value happens to fall
        {2.449, "fps 2.4"},
        {9.95, "fps 10.0"},
        {999.96, "fps 1000.0"},
        {62.5, "fps 62.5"},
        {1234567.89, "fps 1234567.9"},
        {6e10, "fps 60000000000.0"},
        {1e-300, "fps 0.0"},
        {-0.04, "fps 0.0"},
        {-2.25, "fps -2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fpsText(c.fps, '.'), c.text) << c.fps;
    }
}

TEST(FpsText, UsesTheSeparatorItIsGiven) {
    EXPECT_EQ(fpsText(60, ','), "fps 60,0");
    EXPECT_EQ(fpsText(1234.56, ','), "fps 1234,6");
    EXPECT_EQ(fpsText(0, ','), "fps 0,0");
    // A value that rounds to zero shows no sign, whatever the separator.
    EXPECT_EQ(fpsText(-0.04, '\''), "fps 0'0");
    EXPECT_EQ(fpsText(-0.06, '\''), "fps -0'1");
}

// The user's locale comes from the environment; a locale with a comma is compiled into a
// folder of the test's own, so the machine need not have it installed.
class LocaleDecimalPoint : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("LOCPATH");
        unsetenv("LC_ALL");
        unsetenv("LC_NUMERIC");
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }
    // Compiles `source` (a locale definition of the system's i18n sources) as `name`.
    bool compileLocale(const std::string& source, const std::string& name) {
        char pattern[] = "/tmp/quor-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return false;
        }
        folder_ = pattern;
        const std::string command =
            "localedef -c -i " + source + " -f UTF-8 " + folder_ + "/" + name + " >/dev/null 2>&1";
        std::system(command.c_str());
        return std::filesystem::exists(folder_ + "/" + name + "/LC_NUMERIC");
    }
    std::string folder_;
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
    setenv("LOCPATH", folder_.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(localeDecimalPoint(), ',');
    // The C locale of the process is untouched: printf still writes a point.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
    EXPECT_STREQ(buffer, "1.5");
    EXPECT_EQ(fpsText(60, localeDecimalPoint()), "fps 60,0");

    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(localeDecimalPoint(), ',');
}

} // namespace
