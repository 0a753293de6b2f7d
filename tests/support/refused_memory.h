// Makes the kernel refuse executable memory as hardened systems do, for this process and every
// program it runs afterwards (a seccomp filter; it cannot be lifted).
#pragma once

enum class MemoryPolicy {
    // No mapping or protection change that is writable and executable at once (as SELinux's
    // deny_execmem or PaX's MPROTECT refuse it).
    noWritableExecutable,
    // That, and no executable mapping of shared memory either (as a memory object sealed
    // against execution, or a noexec /dev/shm).
    noSharedExecutable,
};

// False when the kernel takes no filter.
bool refuseMemory(MemoryPolicy policy);
