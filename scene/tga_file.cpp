#include "scene/tga_file.h"

#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// Why looking the path up failed, when it did not just find nothing there; empty when nothing
// is there or what is there does not count as the file (a directory, a hidden file).
std::string lookupFailure(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 || errno == ENOENT || errno == ENOTDIR)
        return {};
    return std::strerror(errno);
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

TgaFileResult readTgaFile(const std::string& path, TextureBudget* budget) {
    using Kind = TgaReadResult::Kind;
    const auto failed = [&](const std::string& description) {
        return TgaFileResult{Kind::failure, std::nullopt,
                             "LoadTextureTGA(" + path + "): " + description};
    };
    if (!fileExists(path)) {
        if (const std::string why = lookupFailure(path); !why.empty())
            return failed("cannot look the file up: " + why);
        return {Kind::failure, std::nullopt, "Texture Lost: " + path};
    }
    TgaReadResult read;
    {
        ReadOnlyFile file(path);
        if (file.fd() < 0) {
            const int error = errno; // before anything else can change it
            return failed(std::string("cannot open the file: ") + std::strerror(error));
        }
        read =
            readTga([&](std::uint8_t* buffer, std::size_t size,
                        std::string& error) { return readFully(file.fd(), buffer, size, error); },
                    budget);
    } // closed here, before the caller touches GL
    if (read.kind == Kind::failure)
        return failed(read.failure);
    return {read.kind, std::move(read.image), {}, read.endsEarly};
}
