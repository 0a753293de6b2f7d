// int32_t probeStdcall(uint32_t code, const uint32_t* words, int32_t count, uint32_t* eax)
#include "platform/asm.h"

    .text
    ASM_FUNCTION_BEGIN(probeStdcall)
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi        // words
    movl 16(%ebp), %ecx        // count
    movl %esp, %edi            // esp before the pushes
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  movl $0xDEADBEEF, %eax     // so that a result of 0 has to be made
    call *8(%ebp)              // code
    movl 20(%ebp), %edx
    movl %eax, (%edx)          // its eax
    movl %esp, %eax
    subl %edi, %eax            // the delta
    movl %edi, %esp            // drop whatever the callee left
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    ASM_FUNCTION_END(probeStdcall)

    ASM_FILE_END
