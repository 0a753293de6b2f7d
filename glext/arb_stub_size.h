// The size and alignment of each entry's code before it is bound (glext/arb_stubs.S). A plain
// macro, since the assembler reads it too.
#pragma once

#define QUOR_ARB_STUB_SIZE 16
