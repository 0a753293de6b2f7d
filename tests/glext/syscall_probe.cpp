/*
 * Counts a system call by having the kernel turn it into a SIGSYS signal, depending on a selector
 * byte that the kernel reads at each call. The constructor installs the handler before switching
 * dispatch on; arm() then sets the byte to block, and the handler or disarm() sets it back. The
 * byte and the count are shared by all probes.
 */
#include "syscall_probe.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>

#ifndef PR_SET_SYSCALL_USER_DISPATCH
#define PR_SET_SYSCALL_USER_DISPATCH 59
#define PR_SYS_DISPATCH_OFF 0
#define PR_SYS_DISPATCH_ON 1
#define SYSCALL_DISPATCH_FILTER_ALLOW 0
#define SYSCALL_DISPATCH_FILTER_BLOCK 1
#endif
#ifndef SYS_USER_DISPATCH
#define SYS_USER_DISPATCH 2
#endif

namespace {

volatile char selector = SYSCALL_DISPATCH_FILTER_ALLOW;
volatile int trapped = 0;

// Counts the call, lets every later one through, and makes the trapped one.
void onSigsys(int, siginfo_t* info, void* context) {
    // Must come first, or the syscall() below would itself be blocked.
    selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    if (info->si_code != SYS_USER_DISPATCH)
        return;
    trapped = trapped + 1;
    greg_t* r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long result = syscall(info->si_syscall, r[REG_EBX], r[REG_ECX], r[REG_EDX], r[REG_ESI],
                                r[REG_EDI], r[REG_EBP]);
    // The interrupted code expects the kernel's raw result, so a failure with errno 9 goes back in
    // eax as -9.
    r[REG_EAX] = result == -1 ? -errno : result;
}

} // namespace

SyscallProbe::SyscallProbe() {
    struct sigaction action {};
    action.sa_sigaction = onSigsys;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, nullptr) != 0)
        return;
    supported_ = prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON, 0, 0, &selector) == 0;
}

SyscallProbe::~SyscallProbe() {
    if (supported_)
        prctl(PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_OFF, 0, 0, 0);
}

void SyscallProbe::arm() {
    trapped = 0;
    selector = SYSCALL_DISPATCH_FILTER_BLOCK;
}

int SyscallProbe::disarm() {
    selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    return trapped;
}
