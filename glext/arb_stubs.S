// The code of the 204 entries before they are bound: for each entry a stub of its own, on a
// boundary of QUOR_ARB_STUB_SIZE (16), that returns 0 in eax and removes the object pointer and
// the entry's argument words (stdcall). Binding writes a 10-byte jump over its start, so no two
// entries may share code; these are plain assembler labels, which no compiler or linker pass
// merges. Static code, so assembled at build time; its forms are those of glext/x86_writer.h:
//
//   xorEaxEax                31 C0      2 bytes
//   retImm16 4 * (1 + words) C2 iw      3 bytes
//   int3, 11 times           CC         up to QUOR_ARB_STUB_SIZE

#include "glext/arb_stub_size.h"
#include "platform/asm.h"

#define ARB_ENTRY(entry, name, result, params, args, words)                                        \
    .balign QUOR_ARB_STUB_SIZE, 0xcc;                                                              \
    ASM_FUNCTION_BEGIN(quorArbStub_##name)                                                         \
    1: xorl %eax, %eax;                                                                            \
    ret $(4 * (1 + words));                                                                        \
    .fill QUOR_ARB_STUB_SIZE - (. - 1b), 1, 0xcc;                                                  \
    ASM_FUNCTION_END(quorArbStub_##name)

    .text
#include "resources/arb_entries.inc"

    ASM_FILE_END
