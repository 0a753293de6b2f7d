// The GLEXT name lists, embedded byte for byte: runs of NUL-ended entry-point names.
    .section .rodata
    .balign 4

    .globl quorResourceGlextArb
    .globl quorResourceGlextArbEnd
quorResourceGlextArb:
    .incbin "glext_arb.bin"
quorResourceGlextArbEnd:

    .globl quorResourceGlextExt
    .globl quorResourceGlextExtEnd
quorResourceGlextExt:
    .incbin "glext_ext.bin"
quorResourceGlextExtEnd:

    .globl quorResourceGlextWglext
    .globl quorResourceGlextWglextEnd
quorResourceGlextWglext:
    .incbin "glext_wglext.bin"
quorResourceGlextWglextEnd:

    .section .note.GNU-stack, "", @progbits
