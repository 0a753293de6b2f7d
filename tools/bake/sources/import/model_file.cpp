/*
 * Reads a model through Assimp and flattens its node tree into one list of triangles and one of
 * lights, in metres with y up. The constructor does the reading and throws on files it cannot use
 * or that are too large; geometry() then works from the loaded scene and can be called again with
 * another up axis. It puts unit and axis into one root matrix, which Walker multiplies down the
 * tree. Triangles must be walked before lights are added, because the walk records the node
 * transforms that place the lights.
 */
#include "tools/bake/sources/import/model_file.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/sources/import/asset_io.h"
#include "tools/bake/sources/import/smooth_normals.h"
#include "tools/bake/sources/import/triangle_count.h"
#include "tools/bake/sources/import/units.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>

// The importer owns the aiScene that scene_ points to, so the scene is valid only while the
// ModelFile lives.
struct ModelFile::Reader {
    Assimp::Importer importer;
};

namespace {

constexpr float smoothingAngleDegrees = 40;

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 toVec3(const aiVector3D& v) {
    return {v.x, v.y, v.z};
}

// Negative, infinite or NaN channels become 0. Values above 1 pass, since emissive colours and
// lights may exceed it; alpha is dropped.
Vec3 linearColor(const aiColor4D& c) {
    auto clamp = [](float v) { return std::isfinite(v) ? (v < 0 ? 0 : v) : 0; };
    return {clamp(c.r), clamp(c.g), clamp(c.b)};
}

// Splits a material in two: the returned part holds what is final, while wanted holds the colour
// factor and image reference from which texture and albedo are made later.
MeshMaterial readMaterial(const aiMaterial& source, MaterialSource& wanted) {
    MeshMaterial material;
    aiString name;
    if (source.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        material.name = name.C_Str();
    aiColor4D color(1, 1, 1, 1);
    float alpha = 1;
    if (source.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS ||
        source.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS) {
        wanted.color = linearColor(color);
        if (std::isfinite(color.a))
            alpha = color.a;
    } else {
        wanted.color = material.albedo;
    }
    float opacity = 1;
    // The smaller of the two, not their product, so a transparency stated in both places counts
    // once: 0.5 and 0.5 give 0.5, not 0.25.
    if (source.Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && std::isfinite(opacity))
        alpha = std::min(alpha, opacity);
    material.opacity = std::clamp(alpha, 0.0f, 1.0f);
    aiColor4D emissive(0, 0, 0, 1);
    if (source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS) {
        float strength = 1;
        // A missing, non-finite or negative strength counts as 1; 0 is valid and puts the emission
        // out.
        if (source.Get(AI_MATKEY_EMISSIVE_INTENSITY, strength) != AI_SUCCESS ||
            !std::isfinite(strength) || strength < 0)
            strength = 1;
        material.emissive = linearColor(emissive) * strength;
    }
    int twoSided = 0;
    if (source.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS)
        material.twoSided = twoSided != 0;
    aiString texture;
    if (source.GetTexture(aiTextureType_BASE_COLOR, 0, &texture) == AI_SUCCESS ||
        source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
        wanted.texture = texture.C_Str();
    return material;
}

struct Walker {
    const aiScene& scene;
    ModelGeometry& out;
    std::map<std::string, aiMatrix4x4> nodeTransforms;            // for the lights, by node name
    std::map<const aiMesh*, std::vector<aiVector3D>> madeNormals; // once for every instance
    int depth = 0;

    // A mesh placed by several nodes gets its normals computed at the first call only. They are in
    // the mesh's own space, and addMesh transforms them for each instance; std::map keeps the
    // returned reference valid as entries are added.
    const std::vector<aiVector3D>& normalsMadeFor(const aiMesh& mesh) {
        auto [found, added] = madeNormals.try_emplace(&mesh);
        if (added)
            found->second = smoothNormals(mesh, smoothingAngleDegrees);
        return found->second;
    }

    void addMesh(const aiMesh& mesh, const aiMatrix4x4& m) {
        aiMatrix3x3 normalMatrix(m);
        // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does, which
        // reverses the winding.
        const bool mirrored = normalMatrix.Determinant() < 0;
        // Keeps normals perpendicular under uneven scaling: with scale (2, 1, 1) the normal (1, 1,
        // 0) becomes (0.5, 1, 0), still at right angles to the edge (1, -1, 0), now (2, -1, 0).
        normalMatrix.Inverse().Transpose();
        // An index out of range falls back to material 0, which exists because geometry() adds one
        // if the file has none. Later steps index by tri.material unchecked.
        const int material =
            mesh.mMaterialIndex < out.scene.materials.size() ? int(mesh.mMaterialIndex) : 0;
        const bool hasUv = mesh.HasTextureCoords(0);
        const std::vector<aiVector3D>* made = mesh.mNormals ? nullptr : &normalsMadeFor(mesh);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            if (face.mNumIndices != 3 || !face.mIndices)
                continue;
            MeshTriangle tri;
            tri.material = material;
            bool valid = true;
            for (int k = 0; k < 3 && valid; ++k) {
                const unsigned index = face.mIndices[k];
                if (index >= mesh.mNumVertices) {
                    valid = false;
                    break;
                }
                // The file's front side runs counter-clockwise; the viewer's clockwise.
                const int corner = mirrored ? k : (3 - k) % 3;
                // Normally k = 0, 1, 2 goes to corners 0, 2, 1, which turns the winding round; a
                // mirroring transform has turned it already, so the order stays.
                tri.p[corner] = toVec3(m * mesh.mVertices[index]);
                // Made normals are stored per face corner, with skipped faces counted too, hence 3
                // * f + k; the file's are stored per vertex.
                const aiVector3D& normal = made ? (*made)[3 * f + k] : mesh.mNormals[index];
                tri.n[corner] = normalize(toVec3(normalMatrix * normal));
                if (hasUv)
                    tri.uv[corner] = {mesh.mTextureCoords[0][index].x,
                                      mesh.mTextureCoords[0][index].y};
                valid = finite(tri.p[corner]) && std::isfinite(tri.uv[corner].s) &&
                        std::isfinite(tri.uv[corner].t);
            }
            if (!valid)
                continue;
            // Clockwise corners: the drawn side's normal.
            const Vec3 facing = cross(tri.p[2] - tri.p[0], tri.p[1] - tri.p[0]);
            // Twice the triangle's area. The negated comparison drops NaN along with 0.
            const float area = length(facing);
            if (!(area > 0) || !std::isfinite(area))
                continue;
            // A usable normal has length 1 after normalize, so 0.5 tells it from a failed one,
            // which is replaced by the flat normal of the drawn side.
            for (Vec3& n : tri.n)
                if (!finite(n) || !(length(n) > 0.5f))
                    n = facing * (1 / area);
            // Each instance of a mesh adds its triangles anew, and all count towards the limit.
            // The message names no file; geometry() puts the path in front.
            if (out.scene.triangles.size() >= maxImportTriangles)
                throw ImportError("more than " + std::to_string(maxImportTriangles) +
                                  " triangles, the most the viewer takes");
            out.scene.triangles.push_back(tri);
        }
    }

    void walk(const aiNode& node, const aiMatrix4x4& parent) {
        // A node tree that loops back or runs deeper than any real model is cut off.
        if (depth > 256)
            return;
        const aiMatrix4x4 m = parent * node.mTransformation;
        // emplace keeps the first entry, so of several nodes with one name the first in walking
        // order places the light.
        nodeTransforms.emplace(node.mName.C_Str(), m);
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
            if (node.mMeshes && node.mMeshes[i] < scene.mNumMeshes &&
                scene.mMeshes[node.mMeshes[i]])
                addMesh(*scene.mMeshes[node.mMeshes[i]], m);
        ++depth;
        for (unsigned i = 0; i < node.mNumChildren; ++i)
            if (node.mChildren && node.mChildren[i])
                walk(*node.mChildren[i], m);
        --depth;
    }

    // metres: metres per file unit, for the falloff written per file unit.
    void addLights(const aiMatrix4x4& root, float metres) {
        for (unsigned i = 0; i < scene.mNumLights; ++i) {
            const aiLight* source = scene.mLights[i];
            if (!source)
                continue;
            auto found = nodeTransforms.find(source->mName.C_Str());
            // A light is placed by the node of its name; without one, the root transform still
            // applies unit and up axis.
            const aiMatrix4x4 m = found != nodeTransforms.end() ? found->second : root;
            MeshLight light;
            switch (source->mType) {
            case aiLightSource_POINT:
                light.kind = MeshLightKind::point;
                break;
            case aiLightSource_SPOT:
                light.kind = MeshLightKind::spot;
                break;
            case aiLightSource_DIRECTIONAL:
                light.kind = MeshLightKind::directional;
                break;
            default:
                continue; // ambient and area lights: the sky and emissive surfaces do it
            }
            light.position = toVec3(m * source->mPosition);
            // The 3 x 3 part leaves out the translation, which must not alter a direction.
            light.direction = normalize(toVec3(aiMatrix3x3(m) * source->mDirection));
            {
                const aiColor3D& c = source->mColorDiffuse;
                light.color = linearColor(aiColor4D(c.r, c.g, c.b, 1));
            }
            light.falloff.constant = source->mAttenuationConstant;
            // One metre is 1 / metres file units. At 0.01 metres per unit, linear 0.02 becomes 2
            // and quadratic 0.0001 becomes 1, the same dimming at one metre as the file gives at
            // 100 units.
            light.falloff.linear = source->mAttenuationLinear / metres;
            light.falloff.quadratic = source->mAttenuationQuadratic / (metres * metres);
            light.innerCone = source->mAngleInnerCone;
            light.outerCone = source->mAngleOuterCone;
            if (!finite(light.position) || !finite(light.direction) || !finite(light.color) ||
                !std::isfinite(light.falloff.constant) || !std::isfinite(light.falloff.linear) ||
                !std::isfinite(light.falloff.quadratic))
                continue;
            out.scene.lights.push_back(light);
        }
    }
};

} // namespace

ModelFile::ModelFile(const std::string& path) : ModelFile(path, assetFolders(path), nullptr) {}

ModelFile::ModelFile(const std::string& path, const AssetFolders& assets, BakeLog* log)
    : path_(path), reader_(std::make_unique<Reader>()) {
    Assimp::Importer& importer = reader_->importer;
    // The plain pointer serves to ask for refused files after the import, so the importer must
    // keep this handler until then.
    auto* io = new AssetIOSystem(assets);
    importer.SetIOHandler(io); // the importer owns it
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyBool(AI_CONFIG_PP_FD_REMOVE, true);
    // With the area check, small triangles of real models are taken for degenerate ones.
    importer.SetPropertyBool(AI_CONFIG_PP_FD_CHECKAREA, false);
    // Assimp's joining of identical vertices and its smooth normals take time growing with the
    // square of the corners at one position; the walk below needs no joined vertices, and
    // makes the normals itself (smooth_normals.h).
    // The file's triangles are counted before the other steps, whose time grows with them.
    const unsigned steps = aiProcess_Triangulate | aiProcess_SortByPType |
                           aiProcess_FindDegenerates | aiProcess_FindInvalidData;
    scene_ = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (scene_ && sceneTriangles(*scene_, maxImportTriangles) > maxImportTriangles)
        throw ImportError(path + ": more than " + std::to_string(maxImportTriangles) +
                          " triangles, the most the viewer takes");
    // Stored back because a failed step returns null, which the checks below report like a failed
    // read.
    if (scene_)
        scene_ = importer.ApplyPostProcessing(steps);
    const std::vector<RefusedAsset>& refused = io->refused();
    // A buffer or part refused is what the import failed on.
    if (!scene_ && !refused.empty())
        throw ImportError(path + ": " +
                          assetRefusal(refused.front().reference, refused.front().access));
    // With refusals in the list, this point is reached only if the scene was read without those
    // files, so they are just warnings.
    for (const RefusedAsset& r : refused)
        if (log)
            log->note(assetWarning(assets, r.reference, r.access));
    if (!scene_) {
        const std::string reason = importer.GetErrorString();
        throw ImportError(path + ": " + (reason.empty() ? "cannot read the file" : reason));
    }
    if (!scene_->mRootNode)
        throw ImportError(path + ": the file holds no scene");
}

// Must stand where Reader is complete, as unique_ptr needs the full type to delete it.
ModelFile::~ModelFile() = default;

ModelGeometry ModelFile::geometry(UpAxis up) const {
    ModelGeometry out;
    const aiScene& scene = *scene_;
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        // Both lists grow together, also for a null material, so one index serves both.
        MaterialSource wanted;
        out.scene.materials.push_back(
            scene.mMaterials[i] ? readMaterial(*scene.mMaterials[i], wanted) : MeshMaterial{});
        out.sources.push_back(wanted);
    }
    if (out.scene.materials.empty()) {
        out.scene.materials.emplace_back();
        out.sources.push_back({out.scene.materials[0].albedo, {}});
    }
    const FileUnit unit = fileUnit(scene, path_);
    out.fileUnitMetres = unit.metres;
    out.unitDeclared = unit.declared;
    const float k = out.fileUnitMetres;
    aiMatrix4x4 root;
    aiMatrix4x4::Scaling(aiVector3D(k, k, k), root);
    // Scaling applies first, then the turn, both after the node transforms: at 0.01 metres per
    // unit a coordinate of 250 ends as 2.5 metres.
    root = upTurn(up == UpAxis::file ? upAxisOfFile(scene, path_) : up) * root;
    Walker walker{scene, out, {}, {}};
    try {
        walker.walk(*scene.mRootNode, root);
    } catch (const ImportError& e) {
        throw ImportError(path_ + ": " + e.what());
    }
    walker.addLights(root, k);
    // Also the case when the file had triangles but all were skipped as invalid or without area.
    if (out.scene.triangles.empty())
        throw ImportError(path_ + ": the file holds no triangles");
    return out;
}
