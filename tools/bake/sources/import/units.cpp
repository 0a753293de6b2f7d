#include "tools/bake/sources/import/units.h"
#include "tools/bake/core/file_path.h"
#include "tools/bake/sources/import/file_kind.h"

#include <assimp/scene.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

struct Named {
    const char* name;
    const char* word;
    LengthUnit unit;
    float metres;
};
constexpr Named names[] = {{"m", "metres", LengthUnit::m, 1},
                           {"cm", "centimetres", LengthUnit::cm, 0.01f},
                           {"mm", "millimetres", LengthUnit::mm, 0.001f},
                           {"in", "inches", LengthUnit::in, 0.0254f},
                           {"ft", "feet", LengthUnit::ft, 0.3048f}};

const Named& named(LengthUnit unit) {
    for (const Named& n : names)
        if (n.unit == unit)
            return n;
    return names[0];
}

// The head of a manufacturing file's XML, where its root element states the unit.
constexpr std::size_t headBytes = 4096;

// At most `size` bytes from `offset`, as many as the file holds there.
std::string readAt(std::ifstream& in, std::uint64_t fileSize, std::uint64_t offset,
                   std::uint64_t size) {
    if (offset >= fileSize)
        return {};
    std::string bytes(static_cast<std::size_t>(std::min(size, fileSize - offset)), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::uint32_t le(const std::string& b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int k = size - 1; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}

// The first headBytes of the zip archive's first entry whose name ends with `suffix` (every
// entry when empty); empty when the file is no archive or the entry cannot be inflated.
std::string zipEntryHead(std::ifstream& in, const std::string& suffix) {
    in.seekg(0, std::ios::end);
    const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
    const std::uint64_t tailStart = size > 65557 ? size - 65557 : 0;
    const std::string tail = readAt(in, size, tailStart, size - tailStart);
    std::size_t end = tail.size() >= 22 ? tail.size() - 22 : std::string::npos;
    while (end != std::string::npos && le(tail, end, 4) != 0x06054b50)
        end = end > 0 ? end - 1 : std::string::npos;
    if (end == std::string::npos)
        return {};
    const std::string directory = readAt(in, size, le(tail, end + 16, 4), le(tail, end + 12, 4));
    for (std::size_t at = 0; at + 46 <= directory.size() && le(directory, at, 4) == 0x02014b50;) {
        const std::uint32_t method = le(directory, at + 10, 2);
        const std::uint32_t packed = le(directory, at + 20, 4);
        const std::size_t nameLength = le(directory, at + 28, 2);
        const std::string name = directory.substr(at + 46, nameLength);
        const std::uint32_t local = le(directory, at + 42, 4);
        at += 46 + nameLength + le(directory, at + 30, 2) + le(directory, at + 32, 2);
        if (!name.ends_with(suffix) || name.ends_with("/"))
            continue;
        const std::string header = readAt(in, size, local, 30);
        if (header.size() < 30 || le(header, 0, 4) != 0x04034b50)
            return {};
        // The head inflates from the first of the packed bytes.
        const std::string data =
            readAt(in, size, local + 30 + le(header, 26, 2) + le(header, 28, 2),
                   std::min<std::uint64_t>(packed, 1 << 20));
        if (method == 0)
            return data.substr(0, headBytes);
        if (method != 8)
            return {};
        std::string out(headBytes, '\0');
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return {};
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        inflate(&z, Z_SYNC_FLUSH);
        out.resize(out.size() - z.avail_out);
        inflateEnd(&z);
        return out;
    }
    return {};
}

// The metres of the unit attribute of the XML's root element; millimetres without one.
float xmlRootUnit(const std::string& xml) {
    std::size_t root = xml.find('<');
    while (root != std::string::npos && root + 1 < xml.size() &&
           (xml[root + 1] == '?' || xml[root + 1] == '!'))
        root = xml.find('<', root + 1);
    if (root == std::string::npos)
        return 0.001f;
    const std::string tag = xml.substr(root, xml.find('>', root) - root);
    const std::size_t at = tag.find("unit=");
    if (at == std::string::npos || at + 6 >= tag.size())
        return 0.001f;
    const char quote = tag[at + 5];
    const std::string value = tag.substr(at + 6, tag.find(quote, at + 6) - at - 6);
    struct Word {
        const char* word;
        float metres;
    };
    constexpr Word words[] = {{"micron", 1e-6f},     {"micrometer", 1e-6f}, {"millimeter", 0.001f},
                              {"centimeter", 0.01f}, {"meter", 1},          {"inch", 0.0254f},
                              {"foot", 0.3048f},     {"feet", 0.3048f}};
    for (const Word& w : words)
        if (value == w.word)
            return w.metres;
    return 0.001f;
}

float manufacturingUnit(const std::string& path, const std::string& kind) {
    std::ifstream in(filePath(path), std::ios::binary);
    if (!in)
        return 0.001f;
    std::string head = zipEntryHead(in, kind == "3mf" ? ".model" : "");
    if (head.empty() && kind == "amf")
        head = readAt(in, ~0ull, 0, headBytes); // AMF is plain XML unless compressed
    return xmlRootUnit(head);
}

} // namespace

std::optional<LengthUnit> parseLengthUnit(const std::string& text) {
    for (const Named& n : names)
        if (text == n.name)
            return n.unit;
    return std::nullopt;
}

float unitMetres(LengthUnit unit) {
    return named(unit).metres;
}

const char* unitWord(LengthUnit unit) {
    return named(unit).word;
}

FileUnit fileUnit(const aiScene& scene, const std::string& path) {
    float centimetres = 0;
    if (scene.mMetaData && scene.mMetaData->Get("UnitScaleFactor", centimetres) &&
        std::isfinite(centimetres) && centimetres > 0)
        return {centimetres / 100, true};
    const std::string kind = fileKind(path);
    if (kind == "3mf" || kind == "amf")
        return {manufacturingUnit(path, kind), true};
    // Quake's models: a unit is about an inch (a player some 56 units tall).
    for (const char* quake : {"md2", "md3", "mdl", "md5mesh", "mdc"})
        if (kind == quake)
            return {0.0254f, true};
    for (const char* declared :
         {"gltf", "glb", "dae", "ifc", "ifczip", "x3d", "x3db", "wrl", "x3dv", "blend", "fbx"})
        if (kind == declared)
            return {1, true};
    return {1, false};
}

std::optional<LengthUnit> plausibleUnit(float largestMetres) {
    if (!(largestMetres > largestPlausibleMetres))
        return std::nullopt;
    return largestMetres <= 100 * largestPlausibleMetres ? LengthUnit::cm : LengthUnit::mm;
}
