/*
 * Carries the outcome of a job from the importer's child to the baker as bytes on a pipe. In the
 * child, serveCageJob runs the job and turns whichever way it ended into one closing frame, sent
 * after the log's notes. In the baker, resultOfFrames walks the same bytes and hands back the
 * result or throws what the closing frame stands for; when no whole closing frame arrived,
 * cageFailure words the reason. Both ends must agree on the kind letters and on the header, a kind
 * byte and an eight-byte length in the machine's own byte order.
 */
#include "tools/bake/sources/import/cage_frames.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>

#include <unistd.h>

namespace {

// Real models are read at tens of megabytes a second in a few times their size of memory: the
// bounds leave them far more.
constexpr double floorSeconds = 30, secondsPerMegabyte = 5;
constexpr std::uint64_t floorBytes = 4ull << 30, bytesPerMegabyte = 64ull << 20;

constexpr char noteFrame = 'n', ownCodeFrame = 'o', resultFrame = 'r', refusalFrame = 'f',
               errorFrame = 'e', outOfMemoryFrame = 'm';
constexpr std::size_t frameHeader = 1 + sizeof(std::uint64_t);

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

CageLimits cageLimits(std::uintmax_t fileBytes) {
    const double megabytes = static_cast<double>(fileBytes) / (1 << 20);
    CageLimits limits;
    // A file of 10 MB gets 30 + 5 * 10 = 80 seconds, and 4 GiB + 640 MiB unless the machine has
    // less memory.
    limits.seconds = std::ceil(floorSeconds + secondsPerMegabyte * megabytes);
    const double bytes = static_cast<double>(floorBytes) + bytesPerMegabyte * megabytes;
    // Casting a double too large for the integer is undefined, so sums from 2^63 up are replaced
    // before the cast.
    limits.bytes = bytes < 0x1p63 ? static_cast<std::uint64_t>(bytes) : std::uint64_t(1) << 63;
    if (const std::uint64_t memory = physicalMemoryBytes())
        limits.bytes = std::min(limits.bytes, memory);
    return limits;
}

void CageChild::ownCode() {
    send(ownCodeFrame, {});
}

void CageChild::send(char kind, const std::string& payload) {
    char header[frameHeader];
    header[0] = kind;
    const std::uint64_t size = payload.size();
    std::memcpy(header + 1, &size, sizeof size);
    writeAll(header, sizeof header);
    writeAll(payload.data(), size);
}

void CageChild::writeAll(const char* data, std::size_t length) {
    // A write to a pipe may take only part of the data or be interrupted, so the loop resumes
    // after the bytes already taken.
    for (std::size_t done = 0; done < length;) {
        const auto n = ::write(fd_, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(1); // the baker is gone
        done += static_cast<std::size_t>(n);
    }
}

void serveCageJob(CageChild& child, const CageJob& job) {
    BakeLog log(nullptr, false);
    char kind = resultFrame;
    std::string payload;
    try {
        payload = job(log, child);
    } catch (const std::bad_alloc&) {
        // The payload stays empty: the baker words this failure itself, with the file's name.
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
    // Notes go ahead of the closing frame, since resultOfFrames stops at that one and would drop
    // whatever follows it.
    for (const std::string& note : log.notes())
        child.send(noteFrame, note);
    child.send(kind, payload);
}

bool resultOfFrames(std::string& bytes, const std::string& file, BakeLog& log, bool& ownCode) {
    ownCode = false;
    // The size check below keeps `at` within the buffer, so this subtraction cannot wrap.
    for (std::size_t at = 0; bytes.size() - at >= frameHeader;) {
        const char kind = bytes[at];
        std::uint64_t size = 0;
        std::memcpy(&size, bytes.data() + at + 1, sizeof size);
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
            // The result is shifted to the front of the caller's own buffer, so a large model
            // needs no second one.
            bytes.erase(0, start);
            bytes.resize(size);
            return true;
        case refusalFrame:
            throw ImportError(bytes.substr(start, size));
        case errorFrame:
            throw std::runtime_error(bytes.substr(start, size));
        case outOfMemoryFrame:
            throw CageFailure("ran out of memory reading " + file, ownCode);
        }
    }
    return false;
}

CageFailure cageFailure(const std::string& file, const CageLimits& limits, bool timedOut,
                        bool outOfMemory, const std::string& howItEnded, bool ownCode) {
    if (timedOut)
        return CageFailure(
            "gave up reading " + file + " after " + secondsText(limits.seconds) + " s", ownCode);
    if (outOfMemory)
        return CageFailure("ran out of memory reading " + file, ownCode);
    return CageFailure("the importer crashed reading " + file + " (" + howItEnded + ")", ownCode);
}

int runCagedChild(const CageJob& job) {
    CageChild child(cageChildOutput());
    std::set_new_handler([] { _exit(cageOutOfMemoryStatus); });
    serveCageJob(child, job);
    return 0;
}
