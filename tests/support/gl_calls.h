// Records the GL and GLU calls a unit makes, by defining the entry points in the test
// executable; each definition notes the call and forwards to the library's own. Calls made
// inside gluBuild2DMipmaps are kept apart.
#pragma once

#include <string>
#include <vector>

namespace glcalls {

// The calls since start(), one text per call: "glTexParameteri 0xde1 0x2800 0x2601", each
// followed by " @ unit 0/1" (the server-side and the client-side active texture unit) when
// started with units.
extern std::vector<std::string> calls;
// glTexImage2D calls made by GLU while building mipmaps: "level internalFormat format".
extern std::vector<std::string> mipmapLevels;
// Failure injection: gluBuild2DMipmaps returns this without building when nonzero.
extern int forcedBuildResult;
// Failure injection: glIsTexture reports false.
extern bool forceNotTexture;

enum class Units { unnoted, noted };

// Forgets what was recorded and injected, and records from here on.
void start(Units units = Units::unnoted);
// Records nothing more until the next start.
void stop();

} // namespace glcalls
