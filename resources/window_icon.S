// The window's icon as _NET_WM_ICON words (width, height, ARGB pixels; 16, 32 and 48 pixels),
// made by the scene baker.
    .section .rodata
    .balign 4

    .globl quorResourceWindowIcon
    .globl quorResourceWindowIconEnd
quorResourceWindowIcon:
    .incbin "quor-icon.argb"
quorResourceWindowIconEnd:

    .section .note.GNU-stack, "", @progbits
