// The hidden folder a scene is written into beside its target (Linux). SIGINT, SIGTERM and
// SIGHUP remove it from their handler before their default action ends the process.
#pragma once

#include <csignal>
#include <string>

// Removes the files of the folder `name` in parentFd, then the folder; async-signal-safe.
// Subfolders and what cannot be removed stay.
void removeFlatFolder(int parentFd, const char* name);

// One at a time: the signal handler's state is one folder.
class HiddenFolder {
  public:
    // Makes the folder `.BASE.new-PID-K` (mode 0700) in parentFd. Throws std::system_error.
    HiddenFolder(int parentFd, const std::string& base);
    // Removes the folder (whatever it holds by then), then lets the signals act as before:
    // one that came meanwhile ends the process now.
    ~HiddenFolder();
    HiddenFolder(const HiddenFolder&) = delete;
    HiddenFolder& operator=(const HiddenFolder&) = delete;

    const std::string& name() const { return name_; }
    // From now on the signals wait for the destructor: the swap changes what the folder holds.
    void holdSignals();

  private:
    int parentFd_;
    std::string name_;
    bool held_ = false;
    sigset_t mask_; // the thread's signal mask before holdSignals
};
