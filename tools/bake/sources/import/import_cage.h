// Reading a model file in a child process of its own (fork on Linux, a second process of the
// baker on Windows), under bounds of memory and time that grow with the file's size: a crash, a
// hang or running out of memory there ends only the child, and the baker says what happened in
// one message naming the file.
#pragma once

#include "tools/bake/core/bake_log.h"
#include "tools/bake/sources/import/model_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    void writeAll(const char* data, std::size_t length);

    int fd_;
};

// Runs job in a forked child under `limits` and returns the bytes it returns. What the job
// notes on its log goes to `log`. An ImportError in the child is thrown here with the same text,
// any other exception as std::runtime_error; a crash, a hang or running out of memory as
// CageFailure naming `file`. Fork while no other thread of the baker is at work: the child
// only reads. On Windows the child is quor-bake.exe started with `childArguments`, which make it
// run the same job (runCagedChild); `job` itself runs only in a forked child.
std::string runCaged(const std::string& file, const CageLimits& limits, BakeLog& log,
                     const std::function<std::string(BakeLog&, CageChild&)>& job,
                     const std::vector<std::string>& childArguments = {});

// The child's side as a process of its own (Windows): sends the frames of `job` on standard
// output; its exit status.
int runCagedChild(const std::function<std::string(BakeLog&, CageChild&)>& job);
