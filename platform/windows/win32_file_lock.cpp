// The lock as LockFileEx on the file's first byte: the system drops it with the handle. The
// file cannot be removed while it is open.
#include "platform/file_lock.h"

#include "platform/winapi.h"

struct FileLock::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
};

std::unique_ptr<FileLock> FileLock::take(const std::string& path, bool wait) {
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
        CloseHandle(file);
        return nullptr;
    }
    std::unique_ptr<FileLock> lock(new FileLock());
    lock->impl_ = std::make_unique<Impl>(Impl{file});
    return lock;
}

FileLock::~FileLock() {
    CloseHandle(impl_->file);
}
