// Tells whether code made a system call, with the kernel's syscall user dispatch: while the
// probe is armed the first system call traps to a handler that counts it, disarms the probe and
// makes the call in its place.
#pragma once

class SyscallProbe {
  public:
    SyscallProbe();  // installs the handler; supported() tells whether the kernel offers it
    ~SyscallProbe(); // switches dispatch off

    bool supported() const { return supported_; }
    void arm();
    // Disarms and returns the number of system calls seen while armed (0 or 1: the first one
    // disarms the probe).
    int disarm();

  private:
    bool supported_ = false;
};
