// Records the GL and GLU calls the loader makes, by defining them in the test executable; each
// definition forwards to the library's own. Calls made inside gluBuild2DMipmaps are kept apart.
#pragma once

#include <string>
#include <vector>

namespace gltrace {

// The loader's own calls, one text per call: "glTexParameteri 0xde1 0x2800 0x2601".
extern std::vector<std::string> calls;
// glTexImage2D calls made by GLU while building mipmaps: "level internalFormat format".
extern std::vector<std::string> mipmapLevels;
// Failure injection: gluBuild2DMipmaps returns this without building when nonzero.
extern int forcedBuildResult;
// Failure injection: glIsTexture reports false.
extern bool forceNotTexture;

void reset();

} // namespace gltrace
