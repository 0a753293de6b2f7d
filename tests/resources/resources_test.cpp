// The embedded GLEXT name lists and the rule by which binding reads names from them.
#include "glext/arb_dispatch.h"
#include "glext/name_list.h"
#include "platform/resources.h"
#include "tests/support/built_for.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::vector<std::string> namesOf(std::span<const std::uint8_t> list) {
    std::vector<std::string> names;
    for (std::size_t start : nameStarts(list))
        names.push_back(nameAt(list, start));
    return names;
}

// NUL bytes after the last name's last character.
std::size_t trailingNuls(std::span<const std::uint8_t> list) {
    std::size_t n = 0;
    while (n < list.size() && list[list.size() - 1 - n] == 0)
        ++n;
    return n;
}

TEST(GlextResources, sizesNamesAndTrailingNuls) {
    struct Case {
        const char* name;
        std::size_t size, names, nuls;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"ARB", 4204, 203, 3, "glActiveTextureARB", "glDrawBuffersARB"},
        {"EXT", 3888, 184, 4, "glBlendColorEXT", "glGenerateMipmapEXT"},
        {"WGLEXT", 1756, 73, 4, "wglCreateBufferRegionARB", "wglQueryFrameTrackingI3D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = findResource("GLEXT", c.name);
        EXPECT_EQ(list.size(), c.size);
        EXPECT_EQ(trailingNuls(list), c.nuls);
        std::vector<std::string> names = namesOf(list);
        while (!names.empty() && names.back().empty())
            names.pop_back();
        EXPECT_EQ(names.size(), c.names);
        for (const std::string& n : names)
            EXPECT_FALSE(n.empty()) << "no empty name before the end";
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
}

TEST(GlextResources, unknownTypeOrNameIsEmpty) {
    if (builtForWindows)
        GTEST_SKIP() << "the system looks resources up regardless of case";
    EXPECT_TRUE(findResource("GLEXT", "NV").empty());
    EXPECT_TRUE(findResource("RCDATA", "ARB").empty());
    EXPECT_TRUE(findResource("glext", "ARB").empty());
}

// The ARB list names entries 1 to 203 in order, then two empty names: 205 starts, the last of
// which would go beyond the table.
TEST(GlextResources, arbNameStartsGoToTheirSlots) {
    const auto list = findResource("GLEXT", "ARB");
    const std::vector<std::size_t> starts = nameStarts(list);
    ASSERT_EQ(starts.size(), 205u);
    for (int entry = 1; entry <= 203; ++entry)
        EXPECT_EQ(nameAt(list, starts[entry - 1]), arbEntryName(entry)) << entry;
    struct Case {
        std::size_t index; // 0-based name start
        int slot;
        std::string name;
    };
    const Case cases[] = {
        {0, 8, "glActiveTextureARB"},
        {202, 210, "glDrawBuffersARB"},
        {203, 211, ""}, // glClampColorARB's slot, bound through the empty name
        {204, 212, ""}, // beyond the last entry: ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kFirstEntrySlot + static_cast<int>(c.index), c.slot);
        EXPECT_EQ(nameAt(list, starts[c.index]), c.name);
    }
    EXPECT_EQ(starts[203], list.size() - 2) << "from the NUL at L - 3";
    EXPECT_EQ(starts[204], list.size() - 1) << "from the NUL at L - 2";
}

TEST(NameStarts, rule) {
    using namespace std::string_literals;
    struct Case {
        std::string list;
        std::vector<std::size_t> starts;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"ab\0cd\0"s, {0, 3}, {"ab", "cd"}},      // a NUL in the last byte starts nothing
        {"\0ab\0"s, {1}, {"ab"}},                 // a first NUL: no name at 0
        {"ab\0\0\0"s, {0, 3, 4}, {"ab", "", ""}}, // NULs in a row give empty names
        {"ab"s, {0}, {"ab"}},                     // unended: the name stops at the end
        {"a"s, {}, {}},                           // one byte: the loop stops before it
        {""s, {}, {}},
        {"\0"s, {}, {}},
        {"\0\0"s, {1}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.list));
        EXPECT_EQ(nameStarts(bytesOf(c.list)), c.starts);
        EXPECT_EQ(namesOf(bytesOf(c.list)), c.names);
    }
}

} // namespace
