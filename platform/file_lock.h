// An exclusive lock on a file that the system drops when its holder ends, however it ends. A
// holder may remove the file: the next taker then locks a new one.
#pragma once

#include <memory>
#include <string>

class FileLock {
  public:
    // Makes the file if need be and takes its lock: waiting (wait) or not. Null when the file
    // cannot be made or, without waiting, when another process holds it.
    static std::unique_ptr<FileLock> take(const std::string& path, bool wait);
    ~FileLock(); // gives the lock back
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    FileLock() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
