// Reading Textures.txt from the scene folder.
#include "platform/system.h"
#include "scene/texture_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Every list of 256 names fits: a byte-order mark, and each name with its CR LF.
constexpr std::size_t maxListBytes = 3 + maxBaseTextures * (maxTextureNameBytes + 2);

} // namespace

TextureList readTextureList(const std::string& folder) {
    const std::string path = joinPath(folder, "Textures.txt");
    if (!fileExists(path))
        return standardTextureList();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {{}, {path + ": cannot be read: " + std::strerror(error)}};
    }
    // One byte more than any list needs tells a file that is longer.
    std::string text(maxListBytes + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return {{}, {path + ": cannot be read: " + std::strerror(error)}};
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    ::close(fd);
    const bool complete = done <= maxListBytes;
    text.resize(std::min(done, maxListBytes));
    return parseTextureList(text, path, complete);
}
