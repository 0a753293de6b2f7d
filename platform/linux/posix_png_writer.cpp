// PNG bytes through libpng, and files through POSIX descriptors.
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libpng reports errors through a callback that must not return: the reason is kept here and
// the callback jumps back into encodePng().
struct EncodeState {
    std::vector<std::uint8_t>* png;
    char reason[256];
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(state->reason, sizeof state->reason, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngBytes(png_structp png, png_bytep bytes, png_size_t size) {
    auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        state->png->insert(state->png->end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored)
        png_error(png, "out of memory"); // no exception crosses libpng's frames
}

void onPngFlush(png_structp) {}

// Writes all the bytes; false with errno set.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes = bytes.subspan(std::size_t(n));
    }
    return true;
}

} // namespace

// Only plain values live in this frame, so the jump out of libpng skips no destructor.
bool encodePng(int width, int height, const std::uint8_t* rgbTopDown,
               std::vector<std::uint8_t>& png, std::string& error) {
    EncodeState state{&png, {}};
    png.clear();
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!writer) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        error = state.reason;
        return false;
    }
    png_set_write_fn(writer, &state, onPngBytes, onPngFlush);
    png_set_IHDR(writer, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    const std::size_t stride = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(writer, rgbTopDown + std::size_t(y) * stride);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

FileWrite writeFileBytes(const std::string& path, bool onlyNew, std::span<const std::uint8_t> bytes,
                         std::string& error) {
    // A new file is created here or not at all: nothing at the name is followed, replaced or
    // written. A file replaced is no link either, and a FIFO without a reader is not waited for.
    const int flags = onlyNew ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                              : O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (onlyNew && errno == EEXIST)
            return FileWrite::nameTaken;
        error = std::strerror(errno);
        return FileWrite::notWritten;
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    bool written = writeAll(fd, bytes);
    if (!written)
        error = std::strerror(errno);
    // A full disk may show only when the file is closed.
    if (close(fd) != 0 && written) {
        error = std::strerror(errno);
        written = false;
    }
    if (written)
        return FileWrite::written;
    return regular ? FileWrite::cutShort : FileWrite::notWritten;
}
