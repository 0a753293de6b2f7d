// Fuzzing harness: Textures.txt's rules over arbitrary text, whole and as the start of a larger
// file. Every id the list gives is a plain name, there are never more than the table holds, and
// no log line carries a control byte or the bulk of an endless line.
#include "scene/texture_list.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

void checkList(const TextureList& list) {
    check(list.files.size() <= maxBaseTextures);
    for (const std::string& file : list.files)
        check(file.empty() || isPlainFileName(file));
    for (const std::string& line : list.problems) {
        check(line.size() < 1200); // a refused name is shown, at most 255 bytes escaped
        for (const char c : line)
            check(static_cast<unsigned char>(c) >= 0x20 || c == '\t');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool complete : {true, false}) {
        const TextureList list = parseTextureList(text, "Textures.txt", complete);
        checkList(list);
        if (!complete)
            check(!list.problems.empty()); // the cut is always told
    }
    return 0;
}
