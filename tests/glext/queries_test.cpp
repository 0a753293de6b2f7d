// The extension queries against a fake driver string and a fake wglChoosePixelFormatARB.
#include "glext/ext_queries.h"
#include "glext/mdl_ext.h"
#include "platform/message_box.h"
#include "platform/proc_address.h"
#include "platform/wgl_pixel_format_arb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Null stands for a missing GL context. SetUp leaves this pointer alone, so each test sets it
// before its first query.
const char* fakeString = nullptr;
const char* fakeExtensions() {
    return fakeString;
}

// What the fake pixel-format chooser offers and saw.
struct Chooser {
    std::vector<int> samplesOffered; // a format k + 1 for each element k
    // Kept apart from the format count, so that a test can make the two disagree.
    std::int32_t result = 1;         // the call's result
    std::vector<int> samplesAsked;   // WGL_SAMPLES_ARB of each call
    std::uint32_t hdc = 0, maxFormats = 0;
    bool floatsEmpty = true;
    int calls = 0;
} chooser;

// Under stdcall the callee removes its six argument words, 24 bytes, from the stack. The
// realignment on entry means the body does not rely on the caller keeping esp 16-byte aligned.
BOOL __attribute__((stdcall, force_align_arg_pointer))
fakeChoose(HDC hdc, const int* ints, const float* floats, unsigned maxFormats, int* formats,
           unsigned* numFormats) {
    ++chooser.calls;
    chooser.hdc = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hdc));
    chooser.maxFormats = maxFormats;
    chooser.floatsEmpty = floats[0] == 0.0f;
    int samples = 0;
    // The attributes are name and value pairs ended by a name of 0; without a WGL_SAMPLES_ARB
    // pair, samples stays 0 and the first format offered fits.
    for (const int* a = ints; a[0] != 0; a += 2)
        if (a[0] == WGL_SAMPLES_ARB)
            samples = a[1];
    chooser.samplesAsked.push_back(samples);
    // Takes the first format with at least the samples asked for: with {0, 2, 4, 8} and 4 asked,
    // it stops at k = 2 and reports format 3. If none fits, neither output is written, so the
    // caller's own starting values stand.
    for (std::size_t k = 0; k < chooser.samplesOffered.size(); ++k)
        if (chooser.samplesOffered[k] >= samples) {
            formats[0] = static_cast<int>(k + 1);
            *numFormats = 1;
            break;
        }
    return chooser.result;
}

bool offerChooser = true;
PROC fakeLookup(const char* name) {
    if (offerChooser && std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return reinterpret_cast<PROC>(&fakeChoose);
    return 0;
}

int boxes = 0;
int countBox(const char*, const char*, std::uint32_t) {
    return ++boxes;
}

class Queries : public testing::Test {
  protected:
    // The two multisample globals outlive a test, so a finding left by one would otherwise show up
    // in the next. Assigning {} to chooser brings back its member defaults, which sets result to 1
    // rather than 0.
    void SetUp() override {
        setExtensionStringSource(fakeExtensions);
        setProcAddressHook(fakeLookup);
        setMessageBoxHook(countBox);
        chooser = {};
        offerChooser = true;
        boxes = 0;
        arbMultisampleSupported = false;
        arbMultisampleFormat = 0;
    }
    void TearDown() override {
        setExtensionStringSource(nullptr);
        setProcAddressHook(nullptr);
        setMessageBoxHook(nullptr);
        // Checked here so that it holds for every test of the fixture, including those where the
        // entry point is not offered.
        EXPECT_EQ(boxes, 0) << "the name lookup inside callByName never fails here";
    }
};

TEST_F(Queries, extensionListHasOneLinePerName) {
    struct Case {
        const char* driver;
        std::string lines;
    };
    // Each space turns into one line break, so a double space leaves an empty line and a trailing
    // space a final break.
    const Case cases[] = {
        {"GL_A GL_B ", "GL_A\r\nGL_B\r\n"},
        {"GL_A GL_B", "GL_A\r\nGL_B"},
        {"GL_A  GL_B", "GL_A\r\n\r\nGL_B"},
        {"", ""},
        {nullptr, ""}, // no current context
    };
    for (const Case& c : cases) {
        fakeString = c.driver;
        EXPECT_EQ(getExtensionList(), c.lines) << (c.driver ? c.driver : "(none)");
    }
}

TEST_F(Queries, aNameIsFoundOnlyAsAWholeWord) {
    struct Case {
        const char* driver;
        const char* name;
        bool found;
    };
    // The expected results are those of searching for the name with a space on both sides in the
    // driver string padded the same way. An empty name thus looks for two spaces in a row, which a
    // trailing or doubled space supplies. A null driver string finds nothing, not even the empty
    // name.
    const Case cases[] = {
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_multisample", true},  // first word
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_multitexture", true}, // last word
        {"GL_X GL_ARB_multisample GL_Y", "GL_ARB_multisample", true},
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_multi", false},       // a beginning
        {"GL_ARB_multisample GL_ARB_multitexture", "ARB_multisample", false},    // an ending
        {"GL_ARB_multisample GL_ARB_multitexture", "gl_arb_multisample", false}, // case
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_MULTITEXTURE", false},
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_multisample GL_ARB_multitexture",
         true}, // neighbours, in order
        {"GL_ARB_multisample GL_ARB_multitexture", "GL_ARB_multitexture GL_ARB_multisample", false},
        {"GL_ARB_multisample GL_ARB_multitexture ", "", true}, // a trailing space
        {"GL_ARB_multisample GL_ARB_multitexture", "", false},
        {"GL_A  GL_B", "", true},
        {"", "", true}, // the padded text is two spaces
        {nullptr, "GL_ARB_multisample", false},
        {nullptr, "", false},
    };
    for (const Case& c : cases) {
        fakeString = c.driver;
        EXPECT_EQ(isExtensionSupported(c.name), c.found)
            << '"' << (c.driver ? c.driver : "(none)") << "\" / \"" << c.name << '"';
    }
}

TEST_F(Queries, multisampleNeedsTheExtensionAndTheEntryPoint) {
    arbMultisampleSupported = true; // an earlier finding is withdrawn
    fakeString = "GL_ARB_multitexture";
    EXPECT_FALSE(initMultisample(0, 0, 0x1234, 0));
    EXPECT_FALSE(arbMultisampleSupported);
    EXPECT_EQ(chooser.calls, 0);

    // Set again because the call above cleared it. Now the extension is listed but the lookup
    // gives 0, so the chooser is still not reached.
    arbMultisampleSupported = true;
    fakeString = "GL_ARB_multisample";
    offerChooser = false;
    EXPECT_FALSE(initMultisample(0, 0, 0x1234, 0));
    EXPECT_FALSE(arbMultisampleSupported);
    EXPECT_EQ(chooser.calls, 0);
}

TEST_F(Queries, fourSamplesOnTheFirstTry) {
    fakeString = "GL_ARB_multisample";
    chooser.samplesOffered = {0, 2, 4, 8};
    // The four arguments differ, so taking the device context from the wrong position would show
    // in chooser.hdc.
    EXPECT_TRUE(initMultisample(7, 8, 0x1234, 9));
    EXPECT_TRUE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 3);
    EXPECT_EQ(chooser.samplesAsked, std::vector<int>{4});
    EXPECT_EQ(chooser.hdc, 0x1234u) << "the third parameter is the device context";
    EXPECT_EQ(chooser.maxFormats, 1u);
    EXPECT_TRUE(chooser.floatsEmpty);
}

TEST_F(Queries, twoSamplesWhenFourAreNotOffered) {
    fakeString = "GL_ARB_multisample";
    // No element reaches 4, so the first request fails; the second, for 2, stops at k = 2 and
    // gives format 3.
    chooser.samplesOffered = {0, 0, 2};
    EXPECT_TRUE(initMultisample(0, 0, 0, 0));
    EXPECT_TRUE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 3);
    EXPECT_EQ(chooser.samplesAsked, (std::vector<int>{4, 2}));
}

TEST_F(Queries, aFirstTryThatReturns0ButCountsAFormatStillCounts) {
    fakeString = "GL_ARB_multisample";
    chooser.samplesOffered = {4};
    // The first try is judged by the format count alone, so no second request follows.
    chooser.result = 0;
    EXPECT_TRUE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 1);
    EXPECT_EQ(chooser.calls, 1);
}

TEST_F(Queries, aSecondTryMustAlsoReturnNonZero) {
    fakeString = "GL_ARB_multisample";
    // The request for 4 finds nothing. The request for 2 does report format 1, but the result of 0
    // rejects it and the stored format stays 0.
    chooser.samplesOffered = {2};
    chooser.result = 0;
    EXPECT_FALSE(initMultisample(0, 0, 0, 0));
    EXPECT_FALSE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 0);
    EXPECT_EQ(chooser.calls, 2);
}

TEST_F(Queries, noFormatKeepsAnEarlierFinding) {
    fakeString = "GL_ARB_multisample";
    chooser.samplesOffered = {4};
    ASSERT_TRUE(initMultisample(0, 0, 0, 0));
    ASSERT_EQ(arbMultisampleFormat, 1);
    // Neither 4 nor 2 can be met now, so both globals keep what the first call stored.
    chooser.samplesOffered = {0, 1};
    EXPECT_TRUE(initMultisample(0, 0, 0, 0)) << "the current value of arbMultisampleSupported";
    EXPECT_TRUE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 1);

    // With the flag cleared by hand the same failing call returns false, although the stored
    // format is still 1: the return value follows the flag, not the format.
    arbMultisampleSupported = false;
    EXPECT_FALSE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 1);
}

} // namespace
