/*
 * Forks the child that reads a model file and watches over it from the baker. The child bounds its
 * address space, runs the job and writes frames to the pipe; the baker collects the bytes until
 * the pipe closes or the time runs out, kills a child that is late, and reaps it. Only then are
 * the frames read, so the exit status is at hand if they hold no result. Each path that leaves
 * runCaged after the fork closes the pipe and reaps the child.
 */
#include "tools/bake/sources/import/import_cage.h"
#include "tools/bake/sources/import/cage_frames.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

namespace {

// Address space the process has mapped, in bytes (0 when unknown).
std::uint64_t mappedBytes() {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    // The first number in statm is the total size in pages, and strtoull stops at the space after
    // it: 1000 pages of 4096 bytes make 4096000.
    return n > 0 ? std::strtoull(text, nullptr, 10) * sysconf(_SC_PAGESIZE) : 0;
}

void boundAddressSpace(std::uint64_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    // The forked child starts with the baker's mappings, which count against the limit, so they
    // are added to its allowance.
    const std::uint64_t wanted = mappedBytes() + bytes;
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
        limit.rlim_cur = wanted;
    setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void childMain(int fd, pid_t parent, const CageLimits& limits, const CageJob& job) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call; a changed parent shows
    // that it died before.
    if (getppid() != parent)
        _exit(1);
    // The baker's own handlers clean up after the baker, not after its child.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    if (limits.bytes > 0)
        boundAddressSpace(limits.bytes);
    // Set after the fork, so the baker's own handler is left alone. A failed allocation ends the
    // child here, before the reader could catch it and carry on.
    std::set_new_handler([] { _exit(cageOutOfMemoryStatus); });
    CageChild child(fd);
    serveCageJob(child, job);
    _exit(0); // no exit handlers: they belong to the baker
}

// Everything the child wrote until it closed the pipe or the time ran out.
struct Received {
    std::string bytes;
    bool timedOut = false;
};

Received readUntilClosed(int fd, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    constexpr std::size_t spare = 1 << 20;
    Received received;
    std::size_t used = 0;
    for (;;) {
        // Rounded up, so that a remaining 0.4 ms waits 1 ms instead of counting as a timeout.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            received.timedOut = true;
            break;
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        // With under 256 KiB free the buffer doubles, or grows to 1 MiB past the used bytes if
        // that is more; doubling keeps the copying in proportion to the total.
        if (received.bytes.size() - used < spare / 4)
            received.bytes.resize(std::max(2 * received.bytes.size(), used + spare));
        const ssize_t n = read(fd, received.bytes.data() + used, received.bytes.size() - used);
        if (n > 0)
            used += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    received.bytes.resize(used);
    return received;
}

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string howItEnded(int status) {
    if (WIFSIGNALED(status)) {
        std::string name = strsignal(WTERMSIG(status));
        if (!name.empty())
            name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        return name;
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

std::uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * page : 0;
}

std::string runCaged(const std::string& file, const CageLimits& limits, BakeLog& log,
                     const CageJob& job, const std::vector<std::string>&) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw ImportError(file + ": cannot start the importer: " + std::strerror(errno));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw ImportError(file + ": cannot start the importer: " + std::strerror(error));
    }
    if (pid == 0) {
        close(fds[0]);
        childMain(fds[1], parent, limits, job);
    }
    // While the baker held its own copy of the write end, read would never report the end of the
    // pipe.
    close(fds[1]);
    fcntl(fds[0], F_SETPIPE_SZ, 1 << 20); // fewer turns for a large model; the default works too
    Received received;
    try {
        received = readUntilClosed(fds[0], limits.seconds);
    } catch (...) { // no room for the result: the child goes too
        kill(pid, SIGKILL);
        close(fds[0]);
        reap(pid);
        throw;
    }
    // The kill must come before reap, which would otherwise wait for a hung child.
    if (received.timedOut)
        kill(pid, SIGKILL);
    close(fds[0]);
    const int status = reap(pid);

    bool ownCode = false;
    // Asked even after a timeout or a bad exit: a result that arrived whole still counts.
    if (resultOfFrames(received.bytes, file, log, ownCode))
        return std::move(received.bytes);
    throw cageFailure(file, limits, received.timedOut,
                      WIFEXITED(status) && WEXITSTATUS(status) == cageOutOfMemoryStatus,
                      howItEnded(status), ownCode);
}

int cageChildOutput() {
    return STDOUT_FILENO;
}
