// Programs started by the viewer: the baker's standard error, its status and its end, and the
// command line a Windows child is given.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#endif

namespace {

#ifndef _WIN32

// Everything the child says until it ends (bounded).
std::string readToEnd(ChildProcess& child) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!child.ended() && std::chrono::steady_clock::now() < deadline)
        text += child.read(50);
    for (std::string rest; !(rest = child.read(50)).empty();)
        text += rest;
    return text;
}

std::unique_ptr<ChildProcess> shell(const std::string& script) {
    std::string why;
    auto child = ChildProcess::start("/bin/sh", {"-c", script}, &why);
    EXPECT_TRUE(child) << why;
    return child;
}

// Gone, or a zombie that only its new parent's wait still keeps.
bool processGone(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && text.compare(end, 3, ") Z") == 0;
}

// A line of the child's that holds a process id.
pid_t waitForPid(ChildProcess& child, std::string& said) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        said += child.read(50);
    return pid_t(std::stol(said));
}

TEST(ChildProcess, givesItsStandardErrorAndItsStatusButNotItsOutput) {
    auto child = shell("echo out; echo 'quor-bake: lighting 40%' >&2; echo last >&2; exit 3");
    ASSERT_TRUE(child);
    EXPECT_EQ(readToEnd(*child), "quor-bake: lighting 40%\nlast\n");
    EXPECT_EQ(child->status(), 3);
}

TEST(ChildProcess, aProgramThatCannotBeStartedSaysWhy) {
    std::string why;
    EXPECT_FALSE(ChildProcess::start("/nonexistent/quor-bake", {}, &why));
    EXPECT_FALSE(why.empty());
}

TEST(ChildProcess, endingItEndsWhatItStartedAndLetsItCleanUp) {
    // The shell's handler runs on SIGTERM: the baker's own removes its hidden folder so.
    auto child = shell("trap 'echo cleaned >&2; exit 9' TERM; sleep 600 & echo $! >&2; "
                       "while :; do sleep 0.05; done");
    ASSERT_TRUE(child);
    std::string said;
    const pid_t grandchild = waitForPid(*child, said);
    child->end(5000);
    EXPECT_EQ(child->status(), 9);
    EXPECT_NE((said + readToEnd(*child)).find("cleaned"), std::string::npos);
    for (int i = 0; i < 2000 && !processGone(grandchild); ++i)
        child->read(5); // a killed process lingers until its parent (init here) reaps it
    EXPECT_TRUE(processGone(grandchild));
}

TEST(ChildProcess, oneThatDoesNotEndWhenAskedOrIsStoppedIsKilledAfterTheBound) {
    for (const char* script : {"trap '' TERM; echo ready >&2; while :; do sleep 0.05; done",
                               "echo ready >&2; kill -STOP $$"}) {
        SCOPED_TRACE(script);
        auto child = shell(script);
        ASSERT_TRUE(child);
        std::string said;
        while (said.find('\n') == std::string::npos)
            said += child->read(50);
        const auto start = std::chrono::steady_clock::now();
        child->end(300);
        EXPECT_TRUE(child->ended());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        if (std::string(script).starts_with("trap")) {
            EXPECT_EQ(child->status(), 128 + SIGKILL);
        }
    }
}

TEST(ChildProcess, theProgramOnPathIsFound) {
    EXPECT_EQ(findOnPath("sh").empty(), false);
    EXPECT_EQ(findOnPath("no-such-program-of-quor"), "");
}

#else

// cmd.exe stands in for the baker: what it writes to standard error, its status, its end.
std::unique_ptr<ChildProcess> command(const std::string& line) {
    std::string why;
    auto child = ChildProcess::start("C:\\windows\\system32\\cmd.exe", {"/c", line}, &why);
    EXPECT_TRUE(child) << why;
    return child;
}

TEST(ChildProcess, givesItsStandardErrorAndItsStatusButNotItsOutput) {
    auto child = command("echo out& echo quor-bake: lighting 40%%1>&2& exit /b 3");
    ASSERT_TRUE(child);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!child->ended() && std::chrono::steady_clock::now() < deadline)
        text += child->read(50);
    text += child->read(50);
    EXPECT_NE(text.find("quor-bake: lighting 40%"), std::string::npos) << text;
    EXPECT_EQ(text.find("out"), std::string::npos) << text;
    EXPECT_EQ(child->status(), 3);
}

TEST(ChildProcess, endingItEndsItAtOnce) {
    auto child = command("ping -n 60 127.0.0.1 >nul");
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->ended());
    const auto start = std::chrono::steady_clock::now();
    child->end(5000);
    EXPECT_TRUE(child->ended());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(ChildProcess, aProgramThatCannotBeStartedSaysWhy) {
    std::string why;
    EXPECT_FALSE(ChildProcess::start("C:\\no such folder\\quor-bake.exe", {}, &why));
    EXPECT_FALSE(why.empty());
}

#endif

TEST(WindowsCommandLine, givesTheRuntimeItsWordsBack) {
    const struct {
        std::vector<std::string> words;
        std::string line;
    } cases[] = {
        {{"quor-bake.exe", "--import", "C:\\m\\house.glb"},
         "quor-bake.exe --import C:\\m\\house.glb"},
        {{"a b"}, "\"a b\""},
        {{""}, "\"\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\my models\\"}, "\"C:\\my models\\\\\""}, // a closing quote after backslashes
        {{"C:\\a\\\"b c"}, "\"C:\\a\\\\\\\"b c\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(windowsCommandLine(c.words), c.line);
    }
}

} // namespace
