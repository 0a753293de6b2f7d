// Memory that may be written and executed, handed out from one arena of our own.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of the arena; empty (null data) when nothing is held.
struct ExecBlock {
    std::uint8_t* data = nullptr; // the bytes, at the address where they run
    std::size_t size = 0;
    // Where the bytes are written when the memory is never writable and executable at once:
    // a second, writable view of the same bytes. Null when data itself is writable.
    std::uint8_t* view = nullptr;

    std::uint8_t* writable() const { return view ? view : data; }
};

// A fresh block of size bytes, all 0, that lies apart from every block still held. The arena is
// mapped once, on first use; after that a block costs no system call. Empty when the arena
// cannot hold it, or when the system refuses executable memory (said once on standard error).
ExecBlock allocExec(std::size_t size);

// Gives the block back; it becomes empty.
void releaseExec(ExecBlock& block);

// How many times the arena has been mapped (1 once anything was allocated).
int execArenaMappings();

// The bytes that the arena spans, for telling whether an address lies in it.
constexpr std::size_t kExecArenaSize = 1u << 20;
