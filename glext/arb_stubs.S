// The code of the 204 entries before they are bound: for each entry a stub of its own, 16 bytes
// on a 16-byte boundary, that returns 0 in eax and removes the object pointer and the entry's
// argument words (stdcall). Binding writes a 10-byte jump over its start, so no two entries may
// share code; these are plain assembler labels, which no compiler or linker pass merges.
//
//   31 C0        xor eax, eax
//   C2 nn nn     ret 4 * (1 + words)
//   CC x 11      int3 padding

#include "platform/asm.h"

#define ARB_ENTRY(entry, name, result, params, args, words)                                      \
    .balign 16, 0xcc;                                                                            \
    ASM_FUNCTION_BEGIN(quorArbStub_##name)                                                       \
    xorl %eax, %eax;                                                                             \
    ret $(4 * (1 + words));                                                                      \
    .fill 11, 1, 0xcc;                                                                           \
    ASM_FUNCTION_END(quorArbStub_##name)

    .text
#include "resources/arb_entries.inc"

    ASM_FILE_END
