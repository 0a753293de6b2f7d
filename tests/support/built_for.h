// The system the test program is built for, for the few tests of one system's own choices.
#pragma once

#ifdef _WIN32
inline constexpr bool builtForWindows = true;
#else
inline constexpr bool builtForWindows = false;
#endif
