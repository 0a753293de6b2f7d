// Runs a program where the kernel refuses executable memory as a hardened system does:
//   quor_refused_memory no-writable-executable|no-shared-executable program [arguments...]
#include "tests/support/refused_memory.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s no-writable-executable|no-shared-executable program "
                     "[arguments...]\n",
                     argv[0]);
        return 2;
    }
    const bool shared = std::strcmp(argv[1], "no-shared-executable") == 0;
    if (!shared && std::strcmp(argv[1], "no-writable-executable") != 0) {
        std::fprintf(stderr, "%s: unknown policy '%s'\n", argv[0], argv[1]);
        return 2;
    }
    // The filter goes in before the exec: it survives execvp, so it also binds the program that is
    // run.
    if (!refuseMemory(shared ? MemoryPolicy::noSharedExecutable
                             : MemoryPolicy::noWritableExecutable)) {
        std::perror("seccomp");
        return 2;
    }
    // Returns only on failure. argv + 2 starts with the program's own name, as argument 0 should,
    // and ends with argv's closing null. 127 is what shells give for a command not found.
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
