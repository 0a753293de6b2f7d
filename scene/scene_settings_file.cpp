// Reading Scene.txt from the scene folder.
#include "platform/system.h"
#include "scene/scene_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than the baker writes; a longer file is no scene's settings.
constexpr std::size_t maxSettingsBytes = 1 << 16;

} // namespace

SceneSettings readSceneSettings(const std::string& folder) {
    const std::string path = joinPath(folder, sceneSettingsFile);
    if (!fileExists(path))
        return {};
    SceneSettings none;
    const auto unread = [&](int error) {
        none.problems.push_back(path + ": cannot be read: " + std::strerror(error));
        return none;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return unread(errno);
    // One byte more than the limit tells a file that is longer.
    std::string text(maxSettingsBytes + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return unread(error);
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    if (done > maxSettingsBytes) {
        none.problems.push_back(path + ": longer than " + std::to_string(maxSettingsBytes) +
                                " bytes, ignored");
        return none;
    }
    text.resize(done);
    return parseSceneSettings(text, path);
}
