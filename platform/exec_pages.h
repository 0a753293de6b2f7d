// The pages under the executable-memory arena, from the system: one memory object seen twice.
#pragma once

#include <cstddef>
#include <cstdint>

struct ExecPages {
    std::uint8_t* code = nullptr;  // read and execute
    std::uint8_t* write = nullptr; // read and write, the same bytes
};

// size bytes of fresh memory, all 0, in two views; false when the system refuses (said once on
// standard error, with the system's reason).
bool reserveExecPages(std::size_t size, ExecPages* pages);
