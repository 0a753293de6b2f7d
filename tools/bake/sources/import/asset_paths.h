// Which files a model may make the baker read: those in the model's folder or below it, and
// in the tree of the folder that --assets names. Links are followed before the check, so a
// link in the folder that points elsewhere is outside; only regular files are read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct AssetFolders {
    std::string modelPath;                    // as given
    std::filesystem::path model;              // the model file itself, canonical
    std::vector<std::filesystem::path> trees; // canonical folders whose files may be read
};

// Throws ImportError when `extraTree` is given but is not a folder.
AssetFolders assetFolders(const std::string& modelPath, const std::string& extraTree = "");

enum class AssetAccess { readable, missing, outside, notRegular };

struct AssetCheck {
    AssetAccess access = AssetAccess::missing;
    std::filesystem::path real; // canonical, when the file exists
};

// Whether the file at `path` (relative to the working folder, as the importer joins it) may be
// read. The model file itself always may; a folder is missing.
AssetCheck checkAsset(const AssetFolders& assets, const std::string& path);

// Opens a checked file read-only as it was checked: no link followed at its end, no wait on a
// FIFO swapped in since, nothing but a regular file. A descriptor, or -1.
int openAsset(const std::filesystem::path& real);

// Whether the existing folder at `path` lies in one of the trees.
bool insideAssetTrees(const AssetFolders& assets, const std::string& path);

// The reference as the model wrote it, from a path the importer joined with the model's folder.
std::string assetReference(const AssetFolders& assets, const std::string& path);

// "refers to 'REF' outside its folder: not read" (or "... which is no regular file ..."), with
// control characters of the reference escaped.
std::string assetRefusal(const std::string& reference, AssetAccess access);

// The warning of a refused reference: "warning: NAME refers to ...".
std::string assetWarning(const AssetFolders& assets, const std::string& reference,
                         AssetAccess access);
