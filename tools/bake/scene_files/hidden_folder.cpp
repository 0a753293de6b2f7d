/*
 * Makes a folder that is removed again when its HiddenFolder ends or when an ending signal comes
 * first. The constructor copies what the handler needs into one static record; onEndingSignal
 * reads it, removes the folder through removeFlatFolder and ends the process. The destructor
 * disarms the record before it removes the folder itself. Both block the ending signals while they
 * change this state.
 */
#include "tools/bake/scene_files/hidden_folder.h"
#include "tools/bake/scene_files/scene_folder_names.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int signalCount = sizeof endingSignals / sizeof endingSignals[0];

// The handler's state, set before it is installed.
struct Armed {
    std::atomic<bool> folder{false};
    int parentFd = -1;
    pid_t writer = 0; // the thread that writes the folder
    char name[NAME_MAX + 1] = {};
    struct sigaction before[signalCount] = {};
    struct sigaction fileSizeBefore = {};
};
Armed armed;

pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

void onEndingSignal(int sig) {
    // The interrupted code may be about to read errno, so the forwarding path puts it back.
    const int savedErrno = errno;
    if (threadId() != armed.writer) {
        // The writer stops while its own handler removes the folder: no file appears behind it.
        syscall(SYS_tgkill, getpid(), armed.writer, sig);
        errno = savedErrno;
        return;
    }
    // The exchange lets the removal start once at most, and not at all after the destructor has
    // cleared the flag.
    if (armed.folder.exchange(false))
        removeFlatFolder(armed.parentFd, armed.name);
    // A signal is blocked while its own handler runs. With the default action back and the signal
    // unblocked, raise ends the process by that very signal, which its parent can then see.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(sig, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endingSignals)
        sigaddset(&set, sig);
    return set;
}

bool isDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

void removeFlatFolder(int parentFd, const char* name) {
    // O_NOFOLLOW keeps a symbolic link of this name from leading the removal into another folder.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
        constexpr int lengthAt = 16, nameAt = 19;
        // A stack buffer and the raw system call stand in for opendir and readdir, which may
        // allocate and so cannot be used in a signal handler.
        alignas(8) char entries[4096];
        // Entries removed while the folder is read can hide others: read again until clean.
        for (int pass = 0; pass < 16; ++pass) {
            bool removed = false;
            lseek(fd, 0, SEEK_SET);
            long n;
            while ((n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0)
                for (long at = 0; at < n;) {
                    unsigned short length;
                    std::memcpy(&length, entries + at + lengthAt, sizeof length);
                    const char* entry = entries + at + nameAt;
                    if (!isDotName(entry) && unlinkat(fd, entry, 0) == 0)
                        removed = true;
                    at += length;
                }
            if (!removed)
                break;
        }
        close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

HiddenFolder::HiddenFolder(int parentFd, const std::string& base) : parentFd_(parentFd) {
    // Made and armed with the signals held, so that none comes between the two.
    const sigset_t ending = endingSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    int error = 0;
    for (int k = 0;; ++k) {
        name_ = hiddenFolderName(base, getpid(), k);
        if (mkdirat(parentFd, name_.c_str(), 0700) == 0)
            break;
        // A taken name moves on to the next k; after 101 names, 0 to 100, EEXIST is reported.
        if (errno != EEXIST || k == 100) {
            error = errno;
            break;
        }
    }
    if (error) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        throw std::system_error(error, std::generic_category());
    }
    // mkdirat has accepted the name, so it fits NAME_MAX + 1 bytes with its final zero. The flag
    // is set after the fields it vouches for.
    armed.parentFd = parentFd;
    armed.writer = threadId();
    std::memcpy(armed.name, name_.c_str(), name_.size() + 1);
    armed.folder = true;
    struct sigaction handler = {};
    handler.sa_handler = onEndingSignal;
    handler.sa_mask = ending;
    for (int s = 0; s < signalCount; ++s) {
        sigaction(endingSignals[s], nullptr, &armed.before[s]);
        if (armed.before[s].sa_handler != SIG_IGN) // as under nohup: still ignored
            sigaction(endingSignals[s], &handler, nullptr);
    }
    // Past a file size limit a write fails with its reason instead of ending the process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &armed.fileSizeBefore);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void HiddenFolder::holdSignals() {
    // A second call would save a mask with the signals already blocked, and the destructor would
    // then leave them blocked.
    if (held_)
        return;
    const sigset_t ending = endingSet();
    pthread_sigmask(SIG_BLOCK, &ending, &mask_);
    held_ = true;
}

HiddenFolder::~HiddenFolder() {
    holdSignals();
    armed.folder = false;
    removeFlatFolder(parentFd_, name_.c_str());
    for (int s = 0; s < signalCount; ++s)
        sigaction(endingSignals[s], &armed.before[s], nullptr);
    sigaction(SIGXFSZ, &armed.fileSizeBefore, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
}
