// Fuzzing harness: Scene.txt's rules over arbitrary text. A start pose is always finite, and
// each log line is short, whatever the lines' length.
#include "scene/scene_settings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SceneSettingsRead read = parseSceneSettings(text, "Scene.txt");
    if (read.settings.start) {
        const StartPose& s = *read.settings.start;
        for (const float value : {s.position.x, s.position.y, s.position.z, s.yaw, s.pitch})
            check(std::isfinite(value));
    }
    for (const std::string& line : read.problems)
        check(line.size() < 200); // the key and the value shown at most 40 bytes each
    return 0;
}
