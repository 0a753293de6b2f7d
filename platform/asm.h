// Symbol directives for the assembler sources: ELF on Linux, PE/COFF (with the leading
// underscore of C names on 32-bit Windows) on Windows. Assembler, not C: not formatted.
#pragma once

// clang-format off
#if defined(_WIN32)
#define ASM_FUNCTION_BEGIN(name)                                                                   \
    .globl _##name;                                                                                \
    .def _##name;                                                                                  \
    .scl 2;                                                                                        \
    .type 32;                                                                                      \
    .endef;                                                                                        \
    _##name:
#define ASM_FUNCTION_END(name)
#define ASM_FILE_END
#else
#define ASM_FUNCTION_BEGIN(name)                                                                   \
    .globl name;                                                                                   \
    .type name, @function;                                                                         \
    name:
#define ASM_FUNCTION_END(name) .size name, . - name;
// No executable stack for the process.
#define ASM_FILE_END .section .note.GNU-stack, "", @progbits
#endif
// clang-format on
