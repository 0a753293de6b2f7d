// The resources as the Linux executable carries them: bytes that glext_lists.S and
// window_icon.S embed, each between a begin and an end symbol. Data only: the lookup by type
// and name is the platform layer's (platform/resources.h).
#pragma once

#include <cstdint>

extern "C" {
extern const std::uint8_t quorResourceGlextArb[], quorResourceGlextArbEnd[];
extern const std::uint8_t quorResourceGlextExt[], quorResourceGlextExtEnd[];
extern const std::uint8_t quorResourceGlextWglext[], quorResourceGlextWglextEnd[];
extern const std::uint8_t quorResourceWindowIcon[], quorResourceWindowIconEnd[];
}
