// What the shared file code uses of POSIX, as the C runtime of Windows offers it. Included
// before every C++ source of the Windows build.
#pragma once

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Every descriptor the shared code opens asks for O_CLOEXEC: there it is also binary, so that
// no CR-LF translation touches the data files or the log.
#ifndef O_CLOEXEC
#define O_CLOEXEC (O_NOINHERIT | O_BINARY)
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0 // no FIFOs on Windows
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0 // no terminals to take over either
#endif

// Reads at an offset; the descriptor's position moves (no other reader shares it).
inline ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return ::read(fd, buffer, unsigned(size));
}
