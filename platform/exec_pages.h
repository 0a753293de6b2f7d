// The pages under the executable-memory arena, from the system: one memory object seen twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ExecPages {
    std::uint8_t* code = nullptr;  // read and execute
    std::uint8_t* write = nullptr; // read and write, the same bytes
};

// What the system refused when it gives no pages, for the one line that says so
// (exec_memory.cpp): "a shared memory object", "writable memory" or "executable memory", and
// the system's reason in its own words.
struct ExecRefusal {
    const char* what = "";
    std::string reason;
};

// size bytes of fresh memory, all 0, in two views; false when the system refuses, with what it
// refused in *refusal.
bool reserveExecPages(std::size_t size, ExecPages* pages, ExecRefusal* refusal);
