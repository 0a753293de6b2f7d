// A ring over one read-write-execute mapping: each block starts where the last one ended, so a
// released block is not handed out again until the ring wraps round.
#include "platform/exec_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Span {
    std::size_t offset;
    std::size_t size;
};

struct Arena {
    std::uint8_t* base = nullptr;
    std::size_t cursor = 0;
    std::vector<Span> held;
    int mappings = 0;
};

Arena& arena() {
    static Arena a;
    return a;
}

bool mapArena(Arena& a) {
    void* p = mmap(nullptr, kExecArenaSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    a.base = static_cast<std::uint8_t*>(p);
    a.held.reserve(16);
    ++a.mappings;
    return true;
}

// True when [offset, offset + size) lies in the arena and overlaps no held block.
bool isFree(const Arena& a, std::size_t offset, std::size_t size) {
    if (offset + size > kExecArenaSize)
        return false;
    return std::none_of(a.held.begin(), a.held.end(), [&](const Span& s) {
        return offset < s.offset + s.size && s.offset < offset + size;
    });
}

} // namespace

ExecBlock allocExec(std::size_t size) {
    Arena& a = arena();
    if (!a.base && !mapArena(a))
        return {};
    if (size == 0 || size > kExecArenaSize)
        return {};
    std::size_t offset = a.cursor;
    if (!isFree(a, offset, size)) {
        offset = 0; // wrap round
        if (!isFree(a, offset, size))
            return {};
    }
    a.held.push_back({offset, size});
    a.cursor = offset + size;
    std::uint8_t* data = a.base + offset;
    std::memset(data, 0, size);
    return {data, size};
}

void releaseExec(ExecBlock& block) {
    Arena& a = arena();
    if (block.data) {
        const std::size_t offset = static_cast<std::size_t>(block.data - a.base);
        auto it = std::find_if(a.held.begin(), a.held.end(),
                               [&](const Span& s) { return s.offset == offset; });
        if (it != a.held.end())
            a.held.erase(it);
    }
    block = {};
}

int execArenaMappings() {
    return arena().mappings;
}
