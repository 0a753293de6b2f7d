// The held keys checked against the keyboard's own state.
#include "platform/held_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Tests how HeldKeys, the record of keys reported down, is brought into line with the real
// keyboard. In the table-driven test a case presses its keys, then reconcile asks one callback
// whether a held key is still down and reports through the other those that are not. The remaining
// tests cover an empty record, clear and codes above 255.
struct ReconcileCase {
    const char* what;
    std::vector<int> held;      // reported down, in this order
    std::set<int> down;         // what the keyboard holds
    std::vector<int> letGo;     // the key-ups reported, in key order
    std::vector<int> stillHeld; // held afterwards
};

class HeldKeysReconcile : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(HeldKeysReconcile, LetsGoOfTheKeysTheKeyboardNoLongerHolds) {
    const ReconcileCase& c = GetParam();
    HeldKeys keys;
    for (int key : c.held)
        keys.press(key);
    std::vector<int> asked, letGo;
    keys.reconcile(
        [&](int key) {
            // Records the questions as well as answering them, so that the checks below can tell
            // which keys were asked about and how often.
            asked.push_back(key);
            return c.down.count(key) != 0;
        },
        [&](int key) { letGo.push_back(key); });
    // Key-ups come in ascending code, not in the order of pressing: W, D and 0x10 are let go as
    // 0x10, D, W.
    EXPECT_EQ(letGo, c.letGo) << c.what;
    std::vector<int> stillHeld;
    for (int key = 0; key < 256; ++key)
        if (keys.holds(key))
            stillHeld.push_back(key);
    EXPECT_EQ(stillHeld, c.stillHeld) << c.what;
    EXPECT_EQ(keys.any(), !c.stillHeld.empty()) << c.what;
    // Only the held keys are asked about, each once.
    std::set<int> heldSet(c.held.begin(), c.held.end());
    EXPECT_EQ(std::set<int>(asked.begin(), asked.end()), heldSet) << c.what;
    // Equal sets alone would allow a repeated question; the equal count rules that out. Pressing D
    // three times must lead to one question.
    EXPECT_EQ(asked.size(), heldSet.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldKeysReconcile,
    ::testing::Values(ReconcileCase{"nothing held", {}, {'D'}, {}, {}},
                      ReconcileCase{"released elsewhere", {'D'}, {}, {'D'}, {}},
                      ReconcileCase{"still held", {'D'}, {'D'}, {}, {'D'}},
                      ReconcileCase{"one of two let go", {'W', 0x25}, {'W'}, {0x25}, {'W'}},
                      ReconcileCase{"all let go", {'W', 'D', 0x10}, {}, {0x10, 'D', 'W'}, {}},
                      ReconcileCase{"a repeat is one key", {'D', 'D', 'D'}, {}, {'D'}, {}},
                      ReconcileCase{"codes 0 and 255", {0, 255}, {255}, {0}, {255}},
                      ReconcileCase{
                          "a key down but not held stays up", {'A'}, {'A', 'B'}, {}, {'A'}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "still
        // held" becomes "still_held". The names must also stay distinct after this.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(HeldKeys, NothingHeldAsksNothing) {
    HeldKeys keys;
    keys.press('D');
    keys.release('D');
    int asked = 0;
    // The comma expression counts the question and then answers that the key is up.
    keys.reconcile([&](int) { return ++asked, false; }, [](int) {});
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(keys.any());
}

TEST(HeldKeys, ClearLetsGoOfEveryKeyWithoutAKeyUp) {
    HeldKeys keys;
    keys.press('D');
    keys.press(0x27);
    keys.clear();
    EXPECT_FALSE(keys.any());
    int ups = 0;
    // The callback says that no key is down, so a key that clear had left behind would be counted
    // here.
    keys.reconcile([](int) { return false; }, [&](int) { ++ups; });
    EXPECT_EQ(ups, 0);
}

TEST(HeldKeys, CodesAreTakenAsTheTableTakesThem) {
    HeldKeys keys;
    keys.press(0x100 | 'D'); // the key table keeps the low byte
    // 0x100 | 'D' is 0x144, whose low byte 0x44 is 'D'.
    EXPECT_TRUE(keys.holds('D'));
    keys.release('D');
    EXPECT_FALSE(keys.any());
}

} // namespace
