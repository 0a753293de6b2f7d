/*
 * Each branch keeps its folder in a function-local static, so repeated calls from a fuzzing loop
 * return the same string.
 */
#include "fuzz_scratch.h"

#include "tests/support/test_files.h"

#include <cstdlib>
#include <sys/stat.h>

const std::string& scratchFolder() {
    if (const char* named = std::getenv("QUOR_FUZZ_SCRATCH")) {
        static const std::string folder = [named] {
            mkdir(named, 0755);
            return std::string(named);
        }();
        return folder;
    }
    static const TempFolder made;
    return made.path();
}
