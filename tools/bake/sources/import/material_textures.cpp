/*
 * Turns the materials in use into finished texels with the colour factor multiplied in, together
 * with their mean colour. Materials are worked on in parallel, each into its own slot; a serial
 * pass in material order then logs their messages, merges results of equal size and bytes, and
 * hands out texture ids as indices into the returned list. Last, the largest textures are halved
 * in place until the total fits the budget, which leaves the ids valid. Entry m of
 * geometry.sources belongs to entry m of geometry.scene.materials throughout.
 */
#include "tools/bake/sources/import/material_textures.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/image/base_textures.h"
#include "tools/bake/image/image_decode.h"
#include "tools/bake/image/srgb.h"
#include "tools/bake/sources/import/texture_find.h"

#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include <unistd.h>

namespace {

// Tested before the buffer is sized, so a huge file costs no memory. The message in readFile
// spells the figure out and has to change with it.
constexpr std::uintmax_t largestTextureFile = 256u << 20;

// What one material's texture came to, before identical ones are merged.
struct Made {
    RgbImage image;
    Vec3 albedo;
    // Held here rather than logged by the worker, so that the log follows the order of materials,
    // not of threads.
    std::vector<std::string> notes;
};

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Fills bytes with the file's content, or returns false with reason set. An empty file succeeds
// with no bytes and is left to the decoder.
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(filePath(path), error);
    if (error || size > largestTextureFile) {
        reason = error ? error.message() : "larger than 256 MB";
        return false;
    }
    const int fd = openAsset(std::filesystem::canonical(filePath(path), error));
    if (fd < 0) {
        reason = "cannot open it";
        return false;
    }
    bytes.resize(size);
    std::size_t got = 0;
    ssize_t n = 0;
    // read may deliver less than asked for, so it is repeated; 0 means the file ended early, and
    // the unread rest is then cut off below.
    while (got < size && (n = ::read(fd, bytes.data() + got, size - got)) > 0)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    bytes.resize(got);
    if (n < 0) {
        reason = "cannot read it";
        return false;
    }
    return true;
}

// The image a material names, from the file's own textures or a file; false when none is
// usable (with a note saying why, unless there was no reference).
bool sourceImage(const MaterialSource& source, const aiScene* scene, const AssetFolders& assets,
                 const std::string& name, RgbImage& image, std::vector<std::string>& notes) {
    if (source.texture.empty())
        return false;
    std::string reason;
    // A texture inside the model file is preferred; once one matches, failing to read it ends the
    // search without trying the folders.
    const aiTexture* embedded = scene ? scene->GetEmbeddedTexture(source.texture.c_str()) : nullptr;
    if (embedded && embedded->pcData) {
        // Assimp marks a compressed image, such as a whole PNG or JPEG file, by height 0; the
        // width is then its length in bytes.
        if (embedded->mHeight == 0) {
            if (decodeImage(reinterpret_cast<const std::uint8_t*>(embedded->pcData),
                            embedded->mWidth, image, reason))
                return true;
        } else if (embedded->mWidth <= unsigned(largestDecodedSide) &&
                   embedded->mHeight <= unsigned(largestDecodedSide)) {
            image.width = static_cast<int>(embedded->mWidth);
            image.height = static_cast<int>(embedded->mHeight);
            image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    // Assimp stores the top row first, RgbImage the row at t = 0: with height 4,
                    // row 0 is taken from row 3. Alpha is dropped.
                    const aiTexel& t =
                        embedded
                            ->pcData[static_cast<std::size_t>(image.height - 1 - y) * image.width +
                                     x];
                    std::uint8_t* p =
                        &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
                    p[0] = t.r;
                    p[1] = t.g;
                    p[2] = t.b;
                }
            return true;
        } else {
            reason = "too large";
        }
        notes.push_back(name + ": warning: embedded texture " + quoted(source.texture) +
                        " cannot be read (" + reason + "); its surfaces keep their colour");
        return false;
    }
    AssetAccess refused;
    const std::string path = findTextureFile(assets, source.texture, refused);
    if (path.empty()) {
        notes.push_back((refused == AssetAccess::missing
                             ? name + ": warning: texture " + quoted(source.texture) + " not found"
                             : assetWarning(assets, source.texture, refused)) +
                        "; its surfaces keep their colour");
        return false;
    }
    // The search can end at a file named after the model. That is worth a note only if the
    // reference did not itself ask for that file name.
    const std::vector<std::string> namesakes = namesakeCandidates(assets.modelPath);
    if (std::find(namesakes.begin(), namesakes.end(), path) != namesakes.end() &&
        filePath(path).filename() != filePath(source.texture).filename())
        notes.push_back(name + ": texture " + quoted(source.texture) +
                        " not found: " + quoted(pathText(filePath(path).filename())) +
                        ", named as the model, used instead");
    std::vector<std::uint8_t> bytes;
    if (readFile(path, bytes, reason) && decodeImage(bytes.data(), bytes.size(), image, reason))
        return true;
    notes.push_back(name + ": warning: texture " + quoted(path) + " cannot be read (" + reason +
                    "); its surfaces keep their colour");
    return false;
}

// ground: the ground's texture, drawn beforehand on all threads.
Made makeTexture(const MaterialSource& source, const aiScene* scene, const AssetFolders& assets,
                 const std::string& name, const RgbImage& ground) {
    Made made;
    // A texel cannot exceed full intensity, so a factor of 1.5 counts as 1.
    const Vec3 factor{std::min(source.color.x, 1.0f), std::min(source.color.y, 1.0f),
                      std::min(source.color.z, 1.0f)};
    RgbImage image;
    if (source.ground) {
        image = ground;
    } else if (!sourceImage(source, scene, assets, name, image, made.notes)) {
        // White, so that the multiplication below leaves the factor itself: a flat texture of the
        // material's colour, also when a named image could not be used.
        image.width = image.height = colorTextureSize;
        image.rgb.assign(colorTextureSize * colorTextureSize * 3, 255);
    }
    const int width = powerOfTwoSide(image.width, largestBaseTexture);
    const int height = powerOfTwoSide(image.height, largestBaseTexture);
    if (width != image.width || height != image.height) {
        // Only a loss of detail is noted; enlarging a side goes unmentioned.
        if (width < image.width || height < image.height)
            made.notes.push_back(name + ": texture " + quoted(source.texture) +
                                 " made smaller: " + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) + " to " + std::to_string(width) +
                                 " x " + std::to_string(height));
        image = resizeImage(image, width, height);
    }
    // The mean is taken in linear light, not over the stored bytes: one black and one white texel
    // give 0.5, whereas the middle byte 128 stands for only about 0.22.
    double sum[3] = {0, 0, 0};
    const float f[3] = {factor.x, factor.y, factor.z};
    for (std::size_t k = 0; k < image.rgb.size(); ++k) {
        const float v = linearFromByte(image.rgb[k]) * f[k % 3];
        sum[k % 3] += v;
        // A channel with factor 1 keeps its bytes instead of being converted and back.
        if (f[k % 3] != 1)
            image.rgb[k] = byteFromLinear(v);
    }
    const double texels = static_cast<double>(image.width) * image.height;
    made.albedo = {float(sum[0] / texels), float(sum[1] / texels), float(sum[2] / texels)};
    made.image = std::move(image);
    return made;
}

// Four bytes per RGBA texel and a third more for the mipmaps: 1024 x 1024 gives 5592405. The cast
// comes first so that the product is computed in 64 bits.
long long imageBytes(const RgbImage& image) {
    return static_cast<long long>(image.width) * image.height * 4 * 4 / 3;
}

// Halves the largest textures until all fit the viewer's budget.
void fitBudget(std::vector<ModelTexture>& textures, const std::string& name, BakeLog& log) {
    if (viewerTextureBytes(textures) <= baseTextureBudget)
        return;
    int halved = 0;
    // The largest is chosen afresh each time, the first among equals. Just 48 textures of 1024 x
    // 1024 fit; a 49th puts the total 5592389 bytes over, and as one halving saves 4194304, two
    // are needed.
    while (viewerTextureBytes(textures) > baseTextureBudget) {
        auto largest = std::max_element(textures.begin(), textures.end(), [](auto& a, auto& b) {
            return imageBytes(a.image) < imageBytes(b.image);
        });
        // Textures of colour size are not halved further; even 256 of them take only 21760 bytes,
        // far below the budget.
        if (largest->image.width <= colorTextureSize && largest->image.height <= colorTextureSize)
            break;
        // A side of 1 stays 1, so 1024 x 1 becomes 512 x 1.
        largest->image = resizeImage(largest->image, std::max(1, largest->image.width / 2),
                                     std::max(1, largest->image.height / 2));
        ++halved;
    }
    log.note(name + ": textures made smaller " + std::to_string(halved) +
             " times by half so that all fit the viewer's " +
             std::to_string(baseTextureBudget >> 20) + " MB of base textures");
}

} // namespace

long long viewerTextureBytes(const std::vector<ModelTexture>& textures) {
    long long total = 0;
    for (const ModelTexture& t : textures)
        total += imageBytes(t.image);
    return total;
}

std::vector<ModelTexture> makeBaseTextures(ModelGeometry& geometry, const aiScene* scene,
                                           const AssetFolders& assets, BakeLog& log,
                                           const BakeContext& context) {
    const std::string& modelPath = assets.modelPath;
    const std::string name = pathText(filePath(modelPath).filename());
    std::vector<MeshMaterial>& materials = geometry.scene.materials;
    // Materials that no triangle uses get no texture.
    std::vector<char> used(materials.size(), 0);
    for (const MeshTriangle& t : geometry.scene.triangles)
        used[t.material] = 1;
    RgbImage ground;
    for (std::size_t m = 0; m < materials.size(); ++m)
        if (used[m] && geometry.sources[m].ground && ground.rgb.empty())
            ground = makeGroundTexture(baseTextureSize, context);
    std::vector<Made> made(materials.size());
    // No lock is needed: each call writes only its own made[m], and the ground image, finished
    // above, is only read.
    parallelFor(materials.size(), context, [&](std::size_t m) {
        if (used[m])
            made[m] = makeTexture(geometry.sources[m], scene, assets, name, ground);
    });
    std::vector<ModelTexture> textures;
    // The size is part of the key, as 2 x 8 and 4 x 4 texels have equally many bytes. Whole
    // contents are compared, so only identical textures merge.
    std::map<std::pair<std::array<int, 2>, std::vector<std::uint8_t>>, int> known;
    std::vector<std::string> said; // one line per message, however many materials share it
    for (std::size_t m = 0; m < materials.size(); ++m) {
        if (!used[m])
            continue;
        for (const std::string& line : made[m].notes)
            if (std::find(said.begin(), said.end(), line) == said.end()) {
                said.push_back(line);
                log.note(line);
            }
        // Comes from values not yet rounded to bytes, so materials sharing a texture may differ
        // slightly in albedo.
        materials[m].albedo = made[m].albedo;
        auto key = std::make_pair(std::array<int, 2>{made[m].image.width, made[m].image.height},
                                  std::move(made[m].image.rgb));
        auto found = known.find(key);
        if (found != known.end()) {
            materials[m].textureId = found->second;
            continue;
        }
        const int id = static_cast<int>(textures.size());
        // Ids run from 0 to 255, so the 257th different texture throws; materials sharing a
        // texture do not add to the count.
        if (id >= maxBaseTextures)
            throw ImportError(modelPath + ": more than " + std::to_string(maxBaseTextures) +
                              " different base textures, the most the viewer takes");
        ModelTexture texture;
        texture.fileName = "texture-" + std::to_string(id) + ".tga";
        texture.image.width = key.first[0];
        texture.image.height = key.first[1];
        // Copied, as key still moves into known with its pixels for later comparisons.
        texture.image.rgb = key.second;
        textures.push_back(std::move(texture));
        known.emplace(std::move(key), id);
        materials[m].textureId = id;
    }
    fitBudget(textures, name, log);
    return textures;
}

// Follows the order of the ids, counted from 0; the last line ends in a newline too.
std::string texturesList(const std::vector<ModelTexture>& textures) {
    std::string list;
    for (const ModelTexture& t : textures)
        list += t.fileName + "\n";
    return list;
}
