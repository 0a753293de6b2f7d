// Reading a model file in a child process of its own (fork), under bounds of memory and time
// that grow with the file's size: a crash, a hang or running out of memory there ends only the
// child, and the baker says what happened in one message naming the file. Linux only, as the
// baker is.
#pragma once

#include "tools/bake/bake_log.h"
#include "tools/bake/model_file.h"

#include <cstdint>
#include <functional>
#include <string>

struct CageLimits {
    double seconds = 0;      // wall-clock time
    std::uint64_t bytes = 0; // address space the child may take beyond the baker's own
};

// The bounds for reading a model file of `fileBytes` bytes: a floor and so much per megabyte,
// far more than real models need; at most the machine's memory.
CageLimits cageLimits(std::uintmax_t fileBytes);

// The child crashed, ran out of time or ran out of memory.
struct CageFailure : ImportError {
    CageFailure(const std::string& what, bool ownCode) : ImportError(what), ownCode(ownCode) {}
    bool ownCode; // it happened after the child said so: in the baker's own code
};

// The child's side of the pipe.
class CageChild {
  public:
    explicit CageChild(int fd) : fd_(fd) {}
    // From here on the child runs the baker's own code (the file's reader has returned).
    void ownCode();
    void send(char kind, const std::string& payload);

  private:
    int fd_;
};

// Runs job in a forked child under `limits` and returns the bytes it returns. What the job
// notes on its log goes to `log`. An ImportError in the child is thrown here with the same text,
// any other exception as std::runtime_error; a crash, a hang or running out of memory as
// CageFailure naming `file`. Fork while no other thread of the baker is at work: the child
// only reads.
std::string runCaged(const std::string& file, const CageLimits& limits, BakeLog& log,
                     const std::function<std::string(BakeLog&, CageChild&)>& job);
