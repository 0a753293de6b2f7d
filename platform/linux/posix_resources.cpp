// Looking up the resources that the executable embeds (resources/embedded.h) by type and name.
#include "platform/resources.h"

#include "resources/embedded.h"

namespace {

// Searches a fixed table for an entry whose type and name both match exactly. The returned span
// points straight into the embedded bytes, so nothing is copied and the caller has nothing to
// free.
struct Resource {
    std::string_view type;
    std::string_view name;
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

const Resource kResources[] = {
    {"GLEXT", "ARB", quorResourceGlextArb, quorResourceGlextArbEnd},
    {"GLEXT", "EXT", quorResourceGlextExt, quorResourceGlextExtEnd},
    {"GLEXT", "WGLEXT", quorResourceGlextWglext, quorResourceGlextWglextEnd},
    {"ICON", "WINDOW", quorResourceWindowIcon, quorResourceWindowIconEnd},
};

} // namespace

std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) {
    for (const Resource& r : kResources)
        if (r.type == type && r.name == name)
            return {r.begin, r.end};
    // An empty span tells the caller that no entry matched.
    return {};
}
