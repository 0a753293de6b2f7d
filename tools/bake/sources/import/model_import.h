// A model file made ready for lightmap layout: read, sized and placed, its base textures made,
// two-sided surfaces doubled, triangles ordered by base texture.
#pragma once

#include "tools/bake/core/bake_context.h"
#include "tools/bake/sources/import/import_cage.h"
#include "tools/bake/sources/import/material_textures.h"
#include "tools/bake/sources/import/model_file.h"
#include "tools/bake/sources/import/model_place.h"
#include "tools/bake/sources/import/start_pose.h"

struct ImportOptions {
    PlaceOptions place;
    UpAxis up = UpAxis::file;
    std::string assets; // a folder whose tree the model may read from too; empty: none
    CageLimits limits;  // for reading the file; zero: cageLimits of its size
};

struct PreparedModel {
    Model scene;     // viewer units, the ground included
    StartView start; // where the viewer starts, before the model
    std::vector<ModelTexture> textures;
    std::size_t fileTriangles = 0; // as read, before back sides and the ground
    Placement placement;
};

// The option that makes quor-bake the child that reads a model file (import_cage.h), with the
// file, its up axis (upAxisName) and its --assets folder; readModelChild serves it.
inline constexpr const char* readModelOption = "--read-model-child";
int readModelChild(const std::vector<std::string>& arguments);

// The file is read in a child process (import_cage.h). Throws ImportError naming the file and
// the reason. Notes and progress go to the context's log, if any.
PreparedModel prepareModel(const std::string& path, const ImportOptions& options,
                           const BakeContext& context);
