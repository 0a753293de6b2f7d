// A model's geometry and its file's own textures as bytes: what the child that reads the file
// hands to the baker.
#pragma once

#include "tools/bake/sources/import/model_file.h"

#include <memory>
#include <string>

// The file's own textures without the rest of its scene, looked up as the file's scene has them.
class FileTextures {
  public:
    FileTextures();
    ~FileTextures();
    FileTextures(FileTextures&&) noexcept;
    FileTextures& operator=(FileTextures&&) noexcept;

    const aiScene* scene() const { return scene_.get(); }
    aiScene* scene() { return scene_.get(); }

  private:
    std::unique_ptr<aiScene> scene_;
};

struct ReadModel {
    ModelGeometry geometry;
    FileTextures textures;
};

std::string packModel(const ModelGeometry& geometry, const aiScene& scene);
// Throws std::runtime_error for bytes that packModel did not make.
ReadModel unpackModel(const std::string& bytes);
