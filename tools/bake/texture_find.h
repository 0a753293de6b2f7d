// Finding a texture file that a model names: paths written on another machine (backslashes,
// other letter case, the author's absolute folders) are looked for beside the model too.
#pragma once

#include <string>
#include <vector>

// The paths to try, in order, for a reference written in a model in `modelFolder`.
std::vector<std::string> textureCandidates(const std::string& modelFolder,
                                           const std::string& reference);

// The first candidate that is a regular file, matching letter case loosely; empty for none.
std::string findTextureFile(const std::string& modelFolder, const std::string& reference);
