// PNG files through libpng.
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libpng reports errors through a callback that must not return: the reason is kept here and
// the callback jumps back into encode().
struct ErrorState {
    char reason[256];
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->reason, sizeof state->reason, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain values live in this frame, so the jump out of libpng skips no destructor.
bool encode(std::FILE* file, int width, int height, const std::uint8_t* rgb, ErrorState& state) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(state.reason, sizeof state.reason, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb + std::size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Encodes into the descriptor and closes it. A failure removes the file at path if the
// descriptor is a regular file (a device or a pipe is not removed).
bool writeTo(int fd, const std::string& path, int width, int height, const std::uint8_t* rgb,
             std::string& error) {
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    std::FILE* file = fdopen(fd, "wb");
    bool written = file != nullptr;
    if (!file) {
        error = std::strerror(errno);
        close(fd);
    } else {
        ErrorState state{};
        written = encode(file, width, height, rgb, state);
        if (!written)
            error = state.reason;
        // A full disk may show only when the last bytes leave the buffer.
        if (std::fclose(file) != 0 && written) {
            error = std::strerror(errno);
            written = false;
        }
    }
    // No half-written picture stays behind.
    if (!written && regular)
        unlink(path.c_str());
    return written;
}

bool emptyPicture(int width, int height, std::string& error) {
    if (width > 0 && height > 0)
        return false;
    error = "the picture is empty";
    return true;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
              std::string& error) {
    if (emptyPicture(width, height, error))
        return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    return writeTo(fd, path, width, height, rgbTopDown, error);
}

NewPng writeNewPng(const std::string& path, int width, int height, const std::uint8_t* rgbTopDown,
                   std::string& error) {
    if (emptyPicture(width, height, error))
        return NewPng::failed;
    // Created here or not at all: nothing at the name is followed, replaced or written.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return NewPng::nameTaken;
        error = std::strerror(errno);
        return NewPng::failed;
    }
    return writeTo(fd, path, width, height, rgbTopDown, error) ? NewPng::written : NewPng::failed;
}
