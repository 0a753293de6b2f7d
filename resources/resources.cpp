// Looking up the embedded resources by type and name.
#include "resources/resources.h"

extern "C" {
extern const std::uint8_t quorResourceGlextArb[], quorResourceGlextArbEnd[];
extern const std::uint8_t quorResourceGlextExt[], quorResourceGlextExtEnd[];
extern const std::uint8_t quorResourceGlextWglext[], quorResourceGlextWglextEnd[];
extern const std::uint8_t quorResourceWindowIcon[], quorResourceWindowIconEnd[];
}

namespace {

// Type and name together are the key; end points one past the last byte.
struct Resource {
    std::string_view type;
    std::string_view name;
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

// The arrays have no declared size, so each row must pair a begin symbol with its own end for the
// length to come out right.
const Resource kResources[] = {
    {"GLEXT", "ARB", quorResourceGlextArb, quorResourceGlextArbEnd},
    {"GLEXT", "EXT", quorResourceGlextExt, quorResourceGlextExtEnd},
    {"GLEXT", "WGLEXT", quorResourceGlextWglext, quorResourceGlextWglextEnd},
    {"ICON", "WINDOW", quorResourceWindowIcon, quorResourceWindowIconEnd},
};

} // namespace

// Both strings must match exactly, case included; the span views the embedded bytes without a
// copy, and an unknown pair gives an empty one.
std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    for (const Resource& r : kResources)
        if (r.type == type && r.name == name)
            return {r.begin, r.end};
    return {};
}
