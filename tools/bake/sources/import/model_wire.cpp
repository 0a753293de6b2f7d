/*
 * Turns a model and its embedded textures into one string of bytes and back. Writer appends values
 * in their in-memory form, and Reader takes them off the front in the same order, checking the
 * bytes left before it copies. The stream has no tags, so packModel and unpackModel must list the
 * same fields in the same order and agree on the layout of the types.
 */
#include "tools/bake/sources/import/model_wire.h"
#include "tools/bake/image/image_decode.h"

#include <assimp/scene.h>

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace {

class Writer {
  public:
    // Copies the object's own bytes, so a type that holds pointers or strings must be written
    // field by field instead.
    template <typename T> void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&value, sizeof value);
    }
    template <typename T> void array(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>);
        put<std::uint64_t>(values.size());
        raw(values.data(), values.size() * sizeof(T));
    }
    void text(const std::string& value) {
        put<std::uint64_t>(value.size());
        raw(value.data(), value.size());
    }
    void raw(const void* data, std::size_t size) {
        out.append(static_cast<const char*>(data), size);
    }
    std::string out;
};

class Reader {
  public:
    // Keeps a reference, so the string must outlive the reader.
    explicit Reader(const std::string& in) : in_(in) {}
    template <typename T> T get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        raw(&value, sizeof value);
        return value;
    }
    template <typename T> std::vector<T> array() {
        std::vector<T> values(count(sizeof(T)));
        raw(values.data(), values.size() * sizeof(T));
        return values;
    }
    std::string text() {
        std::string value(count(1), '\0');
        raw(value.data(), value.size());
        return value;
    }
    // A count of items of `size` bytes that the rest of the bytes can hold.
    std::size_t count(std::size_t size) {
        // Dividing the bytes left avoids the overflow that multiplying n by size could bring, and
        // a damaged count is refused before anything is allocated for it. With 100 bytes left and
        // 12-byte items, 8 pass and 9 throw.
        const auto n = get<std::uint64_t>();
        if (n > (in_.size() - at_) / size)
            throw std::runtime_error("the importer's result is cut short");
        return static_cast<std::size_t>(n);
    }
    void raw(void* data, std::size_t size) {
        // at_ never passes the end, so this subtraction cannot wrap round.
        if (size > in_.size() - at_)
            throw std::runtime_error("the importer's result is cut short");
        // An empty vector may give a null pointer, which memcpy must not get even for no bytes.
        if (size > 0)
            std::memcpy(data, in_.data() + at_, size);
        at_ += size;
    }

  private:
    const std::string& in_;
    std::size_t at_ = 0;
};

// The bytes of a texture's pixels to copy. A raw texture too large to be used keeps no pixels
// but one texel, so that it is still found and said to be too large.
std::size_t textureBytes(const aiTexture& texture) {
    if (!texture.pcData)
        return 0;
    // Assimp marks a compressed image by a height of 0, and its width is then the size in bytes.
    if (texture.mHeight == 0)
        return texture.mWidth;
    if (texture.mWidth > unsigned(largestDecodedSide) ||
        texture.mHeight > unsigned(largestDecodedSide))
        return sizeof(aiTexel);
    return std::size_t(texture.mWidth) * texture.mHeight * sizeof(aiTexel);
}

} // namespace

// The special members are defined here, where aiScene is a complete type, because unique_ptr needs
// that to delete it.
FileTextures::FileTextures() : scene_(std::make_unique<aiScene>()) {}
FileTextures::~FileTextures() = default;
FileTextures::FileTextures(FileTextures&&) noexcept = default;
FileTextures& FileTextures::operator=(FileTextures&&) noexcept = default;

std::string packModel(const ModelGeometry& geometry, const aiScene& scene) {
    Writer w;
    const Model& s = geometry.scene;
    w.array(s.triangles);
    w.put<std::uint64_t>(s.materials.size());
    for (const MeshMaterial& m : s.materials) {
        w.text(m.name);
        w.put(m.albedo);
        w.put(m.emissive);
        w.put(m.opacity);
        w.put(m.twoSided);
        w.put(m.textureId);
    }
    w.array(s.lights);
    w.put(s.metresPerUnit);
    w.put<std::uint64_t>(geometry.sources.size());
    for (const MaterialSource& source : geometry.sources) {
        w.put(source.color);
        w.text(source.texture);
        w.put(source.ground);
    }
    w.put(geometry.fileUnitMetres);
    w.put(geometry.unitDeclared);
    const unsigned textures = scene.mTextures ? scene.mNumTextures : 0;
    w.put<std::uint64_t>(textures);
    for (unsigned i = 0; i < textures; ++i) {
        const aiTexture* t = scene.mTextures[i];
        // A null texture is written as an empty one, so that the textures after it keep their
        // index.
        const char hint[HINTMAXTEXTURELEN] = {};
        w.put(t ? t->mWidth : 0u);
        w.put(t ? t->mHeight : 0u);
        w.raw(t ? t->achFormatHint : hint, sizeof hint);
        w.text(t ? t->mFilename.C_Str() : "");
        // Tells missing pixels from pixels of zero length.
        w.put<char>(t && t->pcData);
        const std::size_t bytes = t ? textureBytes(*t) : 0;
        w.put<std::uint64_t>(bytes);
        if (bytes > 0)
            w.raw(t->pcData, bytes);
    }
    // A member is not moved out of a local object by itself; without the move the whole string
    // would be copied.
    return std::move(w.out);
}

ReadModel unpackModel(const std::string& bytes) {
    Reader r(bytes);
    ReadModel model;
    Model& s = model.geometry.scene;
    s.triangles = r.array<MeshTriangle>();
    // A material takes at least one byte, so the bytes left bound the number that a damaged count
    // can make.
    s.materials.resize(r.count(1));
    for (MeshMaterial& m : s.materials) {
        m.name = r.text();
        m.albedo = r.get<Vec3>();
        m.emissive = r.get<Vec3>();
        m.opacity = r.get<float>();
        m.twoSided = r.get<bool>();
        m.textureId = r.get<int>();
    }
    s.lights = r.array<MeshLight>();
    s.metresPerUnit = r.get<float>();
    model.geometry.sources.resize(r.count(1));
    for (MaterialSource& source : model.geometry.sources) {
        source.color = r.get<Vec3>();
        source.texture = r.text();
        source.ground = r.get<bool>();
    }
    model.geometry.fileUnitMetres = r.get<float>();
    model.geometry.unitDeclared = r.get<bool>();
    aiScene& scene = *model.textures.scene();
    const std::size_t textures = r.count(1);
    if (textures == 0)
        return model;
    // The scene owns the array and its textures from here on. The entries start as null and the
    // count grows with the loop, so if a read throws midway, the scene's destructor frees just
    // what was made.
    scene.mTextures = new aiTexture*[textures]();
    for (std::size_t i = 0; i < textures; ++i) {
        auto* t = new aiTexture;
        scene.mTextures[i] = t;
        scene.mNumTextures = static_cast<unsigned>(i + 1);
        t->mWidth = r.get<unsigned>();
        t->mHeight = r.get<unsigned>();
        r.raw(t->achFormatHint, sizeof t->achFormatHint);
        t->mFilename.Set(r.text());
        const bool hasData = r.get<char>() != 0;
        const std::size_t size = r.count(1);
        if (hasData) {
            // Rounds up to whole texels and adds one, so the bytes fit and the array is never
            // empty: 5 bytes take (5 + 3) / 4 + 1 = 3 texels.
            t->pcData = new aiTexel[(size + sizeof(aiTexel) - 1) / sizeof(aiTexel) + 1];
            r.raw(t->pcData, size);
        } else if (size > 0) {
            // packModel writes a size of 0 whenever there are no pixels, so any other size here
            // means damaged bytes.
            throw std::runtime_error("the importer's result is damaged");
        }
    }
    return model;
}
