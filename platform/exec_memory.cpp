// A ring over one memory object mapped twice (see exec_pages.h): a read-write view where the
// bytes are written and a read-execute view where they run, so that no page is ever writable and
// executable at once. Each block starts after the last one, so a released block is not handed
// out again until the ring wraps round; the ring wraps round within its first few pages while
// blocks fit there, so that the memory being written stays in the processor's caches.
#include "platform/exec_memory.h"

#include "platform/exec_pages.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kHotSpan = 8192; // where the ring wraps round when blocks fit below it
constexpr std::size_t kMaxHeld = 8;    // more blocks held at once are refused

struct Span {
    std::size_t offset;
    std::size_t size;
};

struct Arena {
    std::uint8_t* code = nullptr;  // the read-execute view
    std::uint8_t* write = nullptr; // the read-write view of the same pages
    std::size_t cursor = 0;
    Span held[kMaxHeld];
    std::size_t heldCount = 0;
    int mappings = 0;
    bool tried = false; // mapping is attempted once: a refusal stays a refusal
};

Arena arena;

// The one line that tells a refusal, the same on both systems but for the system's reason.
void sayRefused(const ExecRefusal& refusal) {
    std::fprintf(stderr,
                 "quor: the system refused %s for the call thunks (%s); calls through "
                 "them are skipped\n",
                 refusal.what, refusal.reason.c_str());
}

bool mapArena(Arena& a) {
    a.tried = true;
    ExecPages pages{};
    ExecRefusal refusal;
    if (!reserveExecPages(kExecArenaSize, &pages, &refusal)) {
        sayRefused(refusal);
        return false;
    }
    a.write = pages.write;
    a.code = pages.code;
    ++a.mappings;
    return true;
}

// True when [offset, offset + size) lies in the arena and overlaps no held block.
bool isFree(const Arena& a, std::size_t offset, std::size_t size) {
    if (offset + size > kExecArenaSize)
        return false;
    for (std::size_t i = 0; i < a.heldCount; ++i) {
        const Span& s = a.held[i];
        if (offset < s.offset + s.size && s.offset < offset + size)
            return false;
    }
    return true;
}

// The next block starts on a cache line past the one where the last block ended, so that
// writing it never touches a line that holds code that just ran (the processor would throw
// away what it had fetched); within that line it keeps the offset modulo 16 that packing the
// blocks end to end would give, so blocks still come at every address modulo 16.
std::size_t nextOffset(std::size_t cursor) {
    const std::size_t line = (cursor + kCacheLine - 1) / kCacheLine * kCacheLine;
    return line + cursor % 16;
}

} // namespace

ExecBlock allocExec(std::size_t size) {
    Arena& a = arena;
    if (!a.code && (a.tried || !mapArena(a)))
        return {};
    if (size == 0 || size > kExecArenaSize || a.heldCount == kMaxHeld)
        return {};
    const std::size_t next = nextOffset(a.cursor);
    std::size_t offset = next;
    if (next + size > kHotSpan || !isFree(a, next, size)) {
        offset = 0; // wrap round
        if (!isFree(a, 0, size)) {
            offset = next; // past the hot span, the rest of the arena
            if (!isFree(a, next, size))
                return {};
        }
    }
    a.held[a.heldCount++] = {offset, size};
    a.cursor = offset + size;
    std::memset(a.write + offset, 0, size);
    return {a.code + offset, size, a.write + offset};
}

void releaseExec(ExecBlock& block) {
    Arena& a = arena;
    if (block.data) {
        const auto offset = static_cast<std::size_t>(block.data - a.code);
        for (std::size_t i = 0; i < a.heldCount; ++i) {
            if (a.held[i].offset == offset) {
                a.held[i] = a.held[--a.heldCount];
                break;
            }
        }
    }
    block = {};
}

int execArenaMappings() {
    return arena.mappings;
}
