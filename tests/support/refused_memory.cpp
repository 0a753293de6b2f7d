// A seccomp filter over mmap2 and mprotect of the i386 system call table: refused calls fail
// with EACCES, everything else goes through. The jumps count the instructions they skip.
#include "tests/support/refused_memory.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kDataArch = offsetof(seccomp_data, arch);
constexpr std::uint32_t kDataNr = offsetof(seccomp_data, nr);
// The low words of the arguments: prot is argument 2 of both calls, flags argument 3 of mmap2.
constexpr std::uint32_t kDataProt = offsetof(seccomp_data, args) + 2 * sizeof(__u64);
constexpr std::uint32_t kDataFlags = offsetof(seccomp_data, args) + 3 * sizeof(__u64);
constexpr std::uint32_t kWriteExec = PROT_WRITE | PROT_EXEC;

sock_filter load(std::uint32_t offset) {
    return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}
sock_filter andWith(std::uint32_t mask) {
    return BPF_STMT(BPF_ALU | BPF_AND | BPF_K, mask);
}
// Skips `yes` instructions when the accumulator equals value, else `no`.
sock_filter jumpIfEqual(std::uint32_t value, std::uint8_t yes, std::uint8_t no) {
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, yes, no);
}
sock_filter answer(std::uint32_t action) {
    return BPF_STMT(BPF_RET | BPF_K, action);
}

} // namespace

bool refuseMemory(MemoryPolicy policy) {
    const sock_filter allow = answer(SECCOMP_RET_ALLOW);
    const sock_filter refuse = answer(SECCOMP_RET_ERRNO | EACCES);
    std::vector<sock_filter> program = {
        load(kDataArch),
        jumpIfEqual(AUDIT_ARCH_I386, 1, 0),
        allow,
        load(kDataNr),
        jumpIfEqual(__NR_mprotect, 0, 5),
        // mprotect to writable and executable
        load(kDataProt),
        andWith(kWriteExec),
        jumpIfEqual(kWriteExec, 0, 1),
        refuse,
        allow,
        // mmap2 of anonymous memory, writable and executable (libraries keep their own
        // protections: i386 Mesa maps a segment of its file so)
        jumpIfEqual(__NR_mmap2, 0, 14),
        load(kDataProt),
        andWith(kWriteExec),
        jumpIfEqual(kWriteExec, 0, 4),
        load(kDataFlags),
        andWith(MAP_ANONYMOUS),
        jumpIfEqual(0, 1, 0),
        refuse,
        // an executable shared mapping, under the second policy
        load(kDataProt),
        andWith(PROT_EXEC),
        jumpIfEqual(0, 4, 0),
        load(kDataFlags),
        andWith(MAP_SHARED),
        jumpIfEqual(0, 1, 0),
        policy == MemoryPolicy::noSharedExecutable ? refuse : allow,
        allow,
    };
    sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}
