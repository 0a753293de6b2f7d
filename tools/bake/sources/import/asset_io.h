// Assimp's file access for one model: it opens only the files that checkAsset allows, read-only;
// every other file is missing to the importer, and the refused ones are kept to be told.
#pragma once

#include "tools/bake/sources/import/asset_paths.h"

#include <assimp/DefaultIOSystem.h>

#include <string>
#include <vector>

struct RefusedAsset {
    std::string reference; // as the model wrote it
    AssetAccess access;
};

class AssetIOSystem : public Assimp::DefaultIOSystem {
  public:
    explicit AssetIOSystem(AssetFolders assets);

    bool Exists(const char* path) const override;
    Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;

    // Each refused file once, in the order asked for.
    const std::vector<RefusedAsset>& refused() const { return refused_; }

  private:
    AssetCheck check(const char* path) const;

    AssetFolders assets_;
    // Exists is const in Assimp's interface, and refuses too.
    mutable std::vector<RefusedAsset> refused_;
    mutable std::vector<std::filesystem::path> refusedFiles_;
};
