// The extension queries against a fake driver string and a fake wglChoosePixelFormatARB, given
// through the Linux layer's hooks of the name lookup and the message box.
#include "glext/ext_queries.h"
#include "platform/linux/glx_proc_address.h"
#include "platform/linux/x11_message_box.h"
#include "platform/pixel_format_arb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the layer gets as the driver's extension string; each test sets it before its queries, and
// null plays the part of a missing context.
const char* fakeString = nullptr;
const char* fakeExtensions() {
    return fakeString;
}

// One call's reply, written as told: a driver may write either result without the other.
struct Reply {
    const int* format; // written to the format array when not null
    const unsigned* count;
    std::int32_t result;
};

// What the fake pixel-format chooser offers and saw.
struct Chooser {
    std::vector<int> samplesOffered;    // a format k + 1 for each element k
    std::int32_t result = 1;            // the call's result
    std::vector<Reply> replies;         // when not empty: call k gives replies[k] instead
    std::vector<int> samplesAsked;      // WGL_SAMPLES_ARB of each call
    std::vector<std::vector<int>> ints; // the 22 integer attribute values of each call
    std::uint32_t hdc = 0, maxFormats = 0;
    bool floatsEmpty = true;
    int calls = 0;
} chooser;

// Takes the place of the driver's function and so has its stdcall convention: the callee removes
// the six arguments. The stack is realigned on entry, because a caller that pushes raw words need
// not keep the alignment that compiled code expects.
BOOL __attribute__((stdcall, force_align_arg_pointer))
fakeChoose(HDC hdc, const int* ints, const float* floats, unsigned maxFormats, int* formats,
           unsigned* numFormats) {
    // The index is taken before the count goes up, so the first call reads replies[0].
    const std::size_t call = static_cast<std::size_t>(chooser.calls++);
    chooser.hdc = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hdc));
    chooser.maxFormats = maxFormats;
    // All 22 floats are read, whatever the first one holds, so the caller's array must be at least
    // that long. One non-zero value in any call clears the flag until the chooser is reset.
    for (int i = 0; i < 22; ++i)
        chooser.floatsEmpty = chooser.floatsEmpty && floats[i] == 0.0f;
    chooser.ints.emplace_back(ints, ints + 22);
    int samples = 0;
    // The list is pairs of attribute and value, ended by attribute 0; without a WGL_SAMPLES_ARB
    // pair the request counts as 0 samples.
    for (const int* a = ints; a[0] != 0; a += 2)
        if (a[0] == WGL_SAMPLES_ARB)
            samples = a[1];
    chooser.samplesAsked.push_back(samples);
    // A scripted reply bypasses samplesOffered altogether. Calls beyond the end of the script fall
    // through to the offer below.
    if (call < chooser.replies.size()) {
        const Reply& r = chooser.replies[call];
        if (r.format)
            formats[0] = *r.format;
        if (r.count)
            *numFormats = *r.count;
        return r.result;
    }
    // The first element with enough samples wins: with {0, 2, 4, 8} and 4 asked, k is 2 and the
    // format is 3. When none has enough, neither result is written, so the caller goes on with
    // what its variables held before.
    for (std::size_t k = 0; k < chooser.samplesOffered.size(); ++k)
        if (chooser.samplesOffered[k] >= samples) {
            formats[0] = static_cast<int>(k + 1);
            *numFormats = 1;
            break;
        }
    return chooser.result;
}

// The integer attribute list as the driver must receive it, for the given sample count.
std::vector<int> attributesAsked(int samples) {
    // Ten pairs and the closing pair of zeros make up the 22 values that fakeChoose copies, so the
    // comparison covers the terminator too.
    return {0x2001, 1,      0x2010, 1,      0x2003, 0x2027, 0x2014, 24,     0x201B,  8, 0x2022,
            16,     0x2023, 0,      0x2011, 1,      0x2041, 1,      0x2042, samples, 0, 0};
}

// Set to false to act as a driver without the entry point; every other name is unknown to
// fakeLookup in either case.
bool offerChooser = true;
PROC fakeLookup(const char* name) {
    if (offerChooser && std::strcmp(name, "wglChoosePixelFormatARB") == 0)
        return reinterpret_cast<PROC>(&fakeChoose);
    return 0;
}

int boxes = 0;
// Shows nothing and only counts, so that TearDown can tell whether a lookup by name went wrong.
int countBox(const char*, const char*, std::uint32_t) {
    return ++boxes;
}

class Queries : public testing::Test {
  protected:
    // The hooks, the chooser and the two multisample results are globals that outlive a test.
    // initMultisample can return an earlier finding, so a value left by one test would change the
    // outcome of the next.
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
    // Null takes each hook away again. The box count must be 0 even for the test that withholds
    // the chooser, so initMultisample has to find out that the name is missing without calling
    // through it.
    void TearDown() override {
        setExtensionStringSource(nullptr);
        setProcAddressHook(nullptr);
        setMessageBoxHook(nullptr);
        EXPECT_EQ(boxes, 0) << "the name lookup inside callByName never fails here";
    }
};

TEST_F(Queries, extensionListHasOneLinePerName) {
    struct Case {
        const char* driver;
        std::string lines;
    };
    // Each single space turns into one line end and nothing is trimmed: a trailing space leaves a
    // line end at the end, and a double space leaves an empty line.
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
    // The results are those of a search for the name with a space on either side in the driver's
    // string padded likewise. The empty name thus becomes two spaces, which are found where the
    // string has a double space or ends in one. A null string gives false for every name.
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

    // Set again, so that the missing entry point is seen to withdraw the finding by itself, now
    // that the extension is there.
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
    // Four different arguments, so that the check on hdc shows which of them reaches the chooser.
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
    // No element has 4 samples, so the first call writes nothing; the second asks for 2 and gets
    // the third element, format 3.
    chooser.samplesOffered = {0, 0, 2};
    EXPECT_TRUE(initMultisample(0, 0, 0, 0));
    EXPECT_TRUE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 3);
    EXPECT_EQ(chooser.samplesAsked, (std::vector<int>{4, 2}));
    EXPECT_EQ(chooser.ints, (std::vector<std::vector<int>>{attributesAsked(4), attributesAsked(2)}))
        << "the same list both times but for the sample count";
    EXPECT_TRUE(chooser.floatsEmpty);
}

// The second try receives the format and count variables as the first left them.
TEST_F(Queries, theSecondTryKeepsWhatTheFirstLeftInTheResultVariables) {
    fakeString = "GL_ARB_multisample";
    const int format = 7;
    const unsigned none = 0, one = 1;
    // The first call writes format 7 with a count of 0, which is no match. The second writes only
    // a count of 1, so the 7 that is reported can only come from the first.
    chooser.replies = {{&format, &none, 1}, {nullptr, &one, 1}};
    EXPECT_TRUE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 7);

    // A second call that writes no count leaves the first call's 0: no format.
    chooser = {};
    chooser.replies = {{&format, &none, 1}, {nullptr, nullptr, 1}};
    arbMultisampleSupported = false;
    arbMultisampleFormat = 0;
    EXPECT_FALSE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 0);
    EXPECT_EQ(chooser.calls, 2);
}

TEST_F(Queries, aFirstTryThatReturns0ButCountsAFormatStillCounts) {
    fakeString = "GL_ARB_multisample";
    chooser.samplesOffered = {4};
    // The offer still writes format 1 and count 1; only the return value says failure, and the
    // first try goes by the count.
    chooser.result = 0;
    EXPECT_TRUE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 1);
    EXPECT_EQ(chooser.calls, 1);
}

TEST_F(Queries, aSecondTryMustAlsoReturnNonZero) {
    fakeString = "GL_ARB_multisample";
    // Asking for 4 finds nothing. Asking for 2 writes format 1 and count 1 as well, but the call
    // returns 0, and here that is enough to refuse it.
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
    // Neither element reaches even 2 samples, so both tries come back without a format and the
    // globals are left as the first call set them.
    chooser.samplesOffered = {0, 1};
    EXPECT_TRUE(initMultisample(0, 0, 0, 0)) << "the current value of arbMultisampleSupported";
    EXPECT_TRUE(arbMultisampleSupported);
    EXPECT_EQ(arbMultisampleFormat, 1);

    // With the flag cleared by hand the same failure returns false, which shows that the result is
    // the flag and not the remembered format.
    arbMultisampleSupported = false;
    EXPECT_FALSE(initMultisample(0, 0, 0, 0));
    EXPECT_EQ(arbMultisampleFormat, 1);
}

} // namespace
