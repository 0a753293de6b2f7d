#include "scene/tga_file.h"

#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads up to size bytes, resuming only after an interruption or a partial read.
std::int64_t readFully(int fd, std::uint8_t* buffer, std::size_t size, std::string& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace

TgaFileResult readTgaFile(const std::string& path) {
    using Kind = TgaReadResult::Kind;
    if (!fileExists(path))
        return {Kind::failure, std::nullopt, "Texture Lost: " + path};
    const auto failed = [&](const std::string& description) {
        return TgaFileResult{Kind::failure, std::nullopt,
                             "LoadTextureTGA(" + path + "): " + description};
    };
    TgaReadResult read;
    {
        ReadOnlyFile file(path);
        if (file.fd() < 0)
            return failed(std::string("cannot open the file: ") + std::strerror(errno));
        read = readTga([&](std::uint8_t* buffer, std::size_t size, std::string& error) {
            return readFully(file.fd(), buffer, size, error);
        });
    } // closed here, before the caller touches GL
    if (read.kind == Kind::failure)
        return failed(read.failure);
    return {read.kind, std::move(read.image), {}};
}
