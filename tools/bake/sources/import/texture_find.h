// Finding a texture file that a model names: paths written on another machine (backslashes,
// other letter case, the author's absolute folders) are looked for beside the model too.
#pragma once

#include "tools/bake/sources/import/asset_paths.h"

#include <string>
#include <vector>

// The paths to try, in order, for a reference written in a model in `modelFolder`.
std::vector<std::string> textureCandidates(const std::string& modelFolder,
                                           const std::string& reference);

// Images named as the model is, beside it (sydney.bmp for sydney.md2): where a skin is whose
// model names none, or names one that is not there.
std::vector<std::string> namesakeCandidates(const std::string& modelPath);

// The first candidate, then a namesake, that the model may read (checkAsset), matching letter case
// loosely; empty for none. `refused`: why the first candidate found but not allowed was refused
// (missing when there was none).
std::string findTextureFile(const AssetFolders& assets, const std::string& reference,
                            AssetAccess& refused);
