/*
 * Runs a job in a forked child with bounds on time and address space, so a crash, a hang or
 * runaway memory use ends the child and not the baker. The child sends its notes and one closing
 * frame through a pipe. runCaged reads until the pipe closes or the time is up, reaps the child
 * and turns the frames into a returned string or an exception. Without a closing frame, the
 * timeout or the exit status tells what happened.
 */
#include "tools/bake/import_cage.h"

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

// Real models are read at tens of megabytes a second in a few times their size of memory: the
// bounds leave them far more.
constexpr double floorSeconds = 30, secondsPerMegabyte = 5;
constexpr std::uint64_t floorBytes = 4ull << 30, bytesPerMegabyte = 64ull << 20;

// The child's frames on the pipe: a kind, a length, the payload.
constexpr char noteFrame = 'n', ownCodeFrame = 'o', resultFrame = 'r', refusalFrame = 'f',
               errorFrame = 'e', outOfMemoryFrame = 'm';
// The length is in the machine's own byte order, which both ends share because the child is a
// fork.
constexpr std::size_t frameHeader = 1 + sizeof(std::uint64_t);
// The child's status when an allocation failed, whatever the reader made of the failure.
constexpr int outOfMemoryStatus = 3;

using Job = std::function<std::string(BakeLog&, CageChild&)>;

// Address space the process has mapped, in bytes (0 when unknown).
std::uint64_t mappedBytes() {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    // The first number in statm is the total size in pages; strtoull stops at the space behind it.
    return n > 0 ? std::strtoull(text, nullptr, 10) * sysconf(_SC_PAGESIZE) : 0;
}

// The limit counts everything mapped, including what the child inherited from the baker, so
// `bytes` is added on top of that. The soft limit cannot go past the hard one; where it would, it
// stays as it was.
void boundAddressSpace(std::uint64_t bytes) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    const std::uint64_t wanted = mappedBytes() + bytes;
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
        limit.rlim_cur = wanted;
    setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void childMain(int fd, pid_t parent, const CageLimits& limits, const Job& job) {
    // Kills the child when the thread that forked it ends. If the baker died before this call no
    // signal would come, so the parent is checked after it, not before.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    // The baker's own handlers clean up after the baker, not after its child.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, SIG_DFL);
    if (limits.bytes > 0)
        boundAddressSpace(limits.bytes);
    // Ends the child as soon as operator new finds no memory, even where the job would swallow a
    // bad_alloc. No frame is sent; runCaged knows the case by the status.
    std::set_new_handler([] { _exit(outOfMemoryStatus); });
    CageChild child(fd);
    BakeLog log(nullptr, false);
    char kind = resultFrame;
    std::string payload;
    try {
        payload = job(log, child);
    } catch (const std::bad_alloc&) {
        // Still possible despite the handler above, as code can throw a bad_alloc without calling
        // it.
        kind = outOfMemoryFrame;
    } catch (const ImportError& e) {
        kind = refusalFrame;
        payload = e.what();
    } catch (const std::exception& e) {
        kind = errorFrame;
        payload = e.what();
    } catch (...) {
        kind = errorFrame;
        payload = "unknown error";
    }
    // Notes go first: runCaged stops at the closing frame and would lose anything behind it.
    for (const std::string& note : log.notes())
        child.send(noteFrame, note);
    child.send(kind, payload);
    _exit(0); // no exit handlers: they belong to the baker
}

// Everything the child wrote until it closed the pipe or the time ran out.
struct Received {
    std::string bytes;
    bool timedOut = false;
};

// The time covers the whole transfer, not each wait, so a child that keeps trickling bytes is cut
// off as well.
Received readUntilClosed(int fd, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    constexpr std::size_t spare = 1 << 20;
    Received received;
    std::size_t used = 0;
    for (;;) {
        // Rounded up, so the last fraction of a millisecond is still waited for and not taken as a
        // timeout.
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
        // A timeout or an interrupted wait goes back to look at the clock.
        if (ready <= 0)
            continue;
        // Doubling keeps the copying in proportion to the size. `used` marks the real end until
        // the final resize.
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

// The wait repeats when a signal interrupts it; a child that is not waited for would stay a
// zombie.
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

// The stream drops trailing zeros: 30 gives "30", where std::to_string would give "30.000000".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

// Both bounds grow with the file: 100 MB gets 30 + 500 = 530 s and 4 + 6.25 = 10.25 GiB, the
// latter cut to the machine's physical memory where that is known.
CageLimits cageLimits(std::uintmax_t fileBytes) {
    const double megabytes = static_cast<double>(fileBytes) / (1 << 20);
    CageLimits limits;
    limits.seconds = std::ceil(floorSeconds + secondsPerMegabyte * megabytes);
    const double bytes = static_cast<double>(floorBytes) + bytesPerMegabyte * megabytes;
    // Converting a double too large for the integer is undefined, so it is capped before the cast.
    limits.bytes = bytes < 0x1p63 ? static_cast<std::uint64_t>(bytes) : std::uint64_t(1) << 63;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0)
        limits.bytes = std::min(limits.bytes, static_cast<std::uint64_t>(pages) * page);
    return limits;
}

// An empty frame whose arrival is the whole message: runCaged hands the mark on with any
// CageFailure. It is sent at once, so it outlives a later crash of the child.
void CageChild::ownCode() {
    send(ownCodeFrame, {});
}

void CageChild::send(char kind, const std::string& payload) {
    char header[frameHeader];
    header[0] = kind;
    const std::uint64_t size = payload.size();
    std::memcpy(header + 1, &size, sizeof size);
    for (const auto& [data, length] :
         {std::pair<const char*, std::size_t>{header, sizeof header}, {payload.data(), size}}) {
        // write may take only part of the data, so each piece goes on from where the last write
        // stopped.
        for (std::size_t done = 0; done < length;) {
            const ssize_t n = write(fd_, data + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1); // the baker is gone
            done += static_cast<std::size_t>(n);
        }
    }
}

// Returns the job's string. Throws ImportError when the child cannot be started or the job refused
// the file, runtime_error for other exceptions of the job, and CageFailure when the child crashed
// or ran out of time or memory. Notes that arrived whole reach `log` in these cases too.
std::string runCaged(const std::string& file, const CageLimits& limits, BakeLog& log,
                     const Job& job) {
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
    // The baker must drop its copy of the write end, or the pipe would never read as closed.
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
    if (received.timedOut)
        kill(pid, SIGKILL);
    // Closed before the wait: a child still writing then fails, instead of blocking on a full pipe
    // while the baker waits for it.
    close(fds[0]);
    const int status = reap(pid);

    std::string& bytes = received.bytes;
    bool ownCode = false;
    // Whole frames count even after a timeout or a crash, so a result that arrived complete is
    // still returned.
    for (std::size_t at = 0; bytes.size() - at >= frameHeader;) {
        const char kind = bytes[at];
        std::uint64_t size = 0;
        std::memcpy(&size, bytes.data() + at + 1, sizeof size);
        // Subtracting avoids the overflow that adding a huge size to `at` could cause.
        if (bytes.size() - at - frameHeader < size)
            break; // cut off: the child died while writing
        const std::size_t start = at + frameHeader;
        at = start + size;
        switch (kind) {
        case noteFrame:
            log.note(bytes.substr(start, size));
            break;
        case ownCodeFrame:
            ownCode = true;
            break;
        case resultFrame:
            // Cut out in place, so a large result is not held twice. As `bytes` is a reference,
            // the return needs std::move to avoid a copy.
            bytes.erase(0, start);
            bytes.resize(size);
            return std::move(bytes);
        case refusalFrame:
            throw ImportError(bytes.substr(start, size));
        case errorFrame:
            throw std::runtime_error(bytes.substr(start, size));
        case outOfMemoryFrame:
            throw CageFailure("ran out of memory reading " + file, ownCode);
        }
    }
    // Asked before the status, since a child killed for its time would otherwise read as a crash.
    if (received.timedOut)
        throw CageFailure(
            "gave up reading " + file + " after " + secondsText(limits.seconds) + " s", ownCode);
    if (WIFEXITED(status) && WEXITSTATUS(status) == outOfMemoryStatus)
        throw CageFailure("ran out of memory reading " + file, ownCode);
    throw CageFailure("the importer crashed reading " + file + " (" + howItEnded(status) + ")",
                      ownCode);
}
