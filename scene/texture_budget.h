// The memory a scene's textures may take, counted in decoded pixels: what a hostile folder can
// make the viewer spend (256 lines naming one 64 MB file) stays bounded, in memory and in time.
#pragma once

#include <cstdint>

// 512 MiB in all, a half for the base textures together and a half for the lightmap, so that
// the largest lightmap the baker makes (8192 x 8192, 256 MiB at 32 bits) always has its room.
// The driver keeps about 4/3 of that again with the mipmaps; a 32-bit process (2 GiB of address
// space on some systems) keeps room for the scene's buffers beside it. 256 MiB holds 85 of the
// baker's largest base textures (1024 x 1024 at 24 bits), or 64 at 32 bits.
inline constexpr std::int64_t baseTextureBudgetBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t lightmapBudgetBytes = std::int64_t{256} << 20;

// A budget and what is left of it; each texture read takes its pixels' bytes from it.
struct TextureBudget {
    std::int64_t bytes;
    std::int64_t bytesLeft = bytes;
};
