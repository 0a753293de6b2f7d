// The platform's executable memory and page protection.
#include "platform/exec_memory.h"
#include "platform/virtual_protect.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// The bytes run where they are not writable, and are written where they do not run: no page is
// writable and executable at once.
TEST(ExecMemory, blocksAreZeroedExecutableAndApart) {
    ExecBlock a = allocExec(100);
    ASSERT_NE(a.data, nullptr);
    EXPECT_EQ(a.size, 100u);
    for (std::size_t i = 0; i < a.size; ++i)
        ASSERT_EQ(a.data[i], 0);
    // A block has two addresses for the same memory: data is the view that runs, writable() the
    // view that takes the bytes.
    ASSERT_NE(a.writable(), a.data);
    EXPECT_EQ(pageProtection(a.data), PAGE_EXECUTE_READ);
    EXPECT_EQ(pageProtection(a.writable()), PAGE_READWRITE);
    // mov eax, 0x2A ; ret
    const std::uint8_t code[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
    // Code has to go in through writable(), as a write through data would fault on its
    // read-and-execute page.
    std::memcpy(a.writable(), code, sizeof code);
    EXPECT_EQ(std::memcmp(a.data, code, sizeof code), 0) << "both views show the same bytes";
    EXPECT_EQ(reinterpret_cast<int (*)()>(a.data)(), 42);

    ExecBlock b = allocExec(100);
    ASSERT_NE(b.data, nullptr);
    EXPECT_TRUE(b.data >= a.data + a.size || b.data + b.size <= a.data);
    // releaseExec sets data to null, so the address is saved first for the overlap search below.
    std::uint8_t* const used = a.data;
    releaseExec(a);
    EXPECT_EQ(a.data, nullptr);
    // Round the arena until a block lies over the code written above.
    ExecBlock c;
    // A released range need not come back at once, so blocks of the code's size are taken and
    // given back until one overlaps it. Block b stays held meanwhile, and the later check shows
    // that c did not land on it.
    for (std::size_t tries = 0; tries <= kExecArenaSize / sizeof code; ++tries) {
        c = allocExec(sizeof code);
        ASSERT_NE(c.data, nullptr);
        // Two half-open ranges overlap when each starts before the other ends, so a partial
        // overlap counts as well as an equal start.
        if (c.data < used + sizeof code && used < c.data + c.size)
            break;
        releaseExec(c);
    }
    // The break leaves c held. If the tries run out instead, the last releaseExec has set c.data
    // to null and this stops the test.
    ASSERT_NE(c.data, nullptr) << "no block came back over the released one";
    EXPECT_EQ(c.writable() - c.data, b.writable() - b.data) << "one offset between the views";
    EXPECT_TRUE(c.data >= b.data + b.size || c.data + c.size <= b.data);
    for (std::size_t i = 0; i < c.size; ++i)
        EXPECT_EQ(c.data[i], 0) << "zeroed although the memory was used before";
    releaseExec(b);
    releaseExec(c);
}

TEST(ExecMemory, refusesWhatItCannotHold) {
    EXPECT_EQ(allocExec(0).data, nullptr);
    EXPECT_EQ(allocExec(kExecArenaSize + 1).data, nullptr);
    // Two blocks of half the arena plus one byte need two bytes more than the arena has, so the
    // second must fail until the first is released.
    ExecBlock most = allocExec(kExecArenaSize / 2 + 1);
    ASSERT_NE(most.data, nullptr);
    EXPECT_EQ(allocExec(kExecArenaSize / 2 + 1).data, nullptr) << "would overlap a held block";
    releaseExec(most);
    ExecBlock again = allocExec(kExecArenaSize / 2 + 1);
    EXPECT_NE(again.data, nullptr);
    releaseExec(again);
    // Neither the refused requests nor the repeated ones may have added a mapping.
    EXPECT_EQ(execArenaMappings(), 1);
}

// Ten bytes across a page boundary change both pages and report the first page's protection.
TEST(VirtualProtect, coversEveryPageOfTheBytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* p = static_cast<std::uint8_t*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(p, MAP_FAILED);
    std::uint32_t old = 0;
    // With 4096-byte pages the range is bytes 4091 to 4100, five in the first page and five in the
    // second.
    ASSERT_TRUE(VirtualProtect(p + page - 5, 10, PAGE_EXECUTE_READWRITE, &old));
    EXPECT_EQ(old, PAGE_READWRITE);
    EXPECT_EQ(pageProtection(p), PAGE_EXECUTE_READWRITE);
    EXPECT_EQ(pageProtection(p + page), PAGE_EXECUTE_READWRITE);
    EXPECT_EQ(pageProtection(p + 2 * page), PAGE_READWRITE) << "the third page is not touched";

    std::uint32_t previous = 0;
    // Puts back the value reported by the first call. The separate output variable shows that this
    // call reports the protection it replaced, not the one it sets.
    ASSERT_TRUE(VirtualProtect(p + page - 5, 10, old, &previous));
    EXPECT_EQ(previous, PAGE_EXECUTE_READWRITE);
    EXPECT_EQ(pageProtection(p), PAGE_READWRITE);
    EXPECT_EQ(pageProtection(p + page), PAGE_READWRITE);

    ASSERT_TRUE(VirtualProtect(p, 1, PAGE_READONLY, &old));
    EXPECT_EQ(pageProtection(p), PAGE_READONLY);
    // An unsupported protection and an empty range are both refused with a false result.
    EXPECT_FALSE(VirtualProtect(p, 1, 0x80 /* PAGE_EXECUTE_WRITECOPY */, &old));
    EXPECT_FALSE(VirtualProtect(p, 0, PAGE_READWRITE, &old));
    munmap(p, 3 * page);
}

TEST(VirtualProtect, programCodeIsReadAndExecute) {
    EXPECT_EQ(pageProtection(reinterpret_cast<void*>(&pageProtection)), PAGE_EXECUTE_READ);
}

} // namespace
