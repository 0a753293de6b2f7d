/*
 * Finds how many metres one unit of a model's numbers is, trying the scene's metadata first, then
 * the file's XML, then what is fixed for its kind. The result also says whether that length was
 * declared; where it was not, plausibleUnit can suggest a smaller unit from the model's size. One
 * table serves the unit names, words and lengths.
 */
#include "tools/bake/sources/import/units.h"
#include "tools/bake/sources/import/file_head.h"
#include "tools/bake/sources/import/file_kind.h"

#include <assimp/scene.h>

#include <cmath>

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

// The metres of the unit attribute of the XML's root element; millimetres without one.
float xmlRootUnit(const std::string& xml) {
    std::size_t root = xml.find('<');
    // Steps over the XML declaration, doctype and comments, which start with "<?" or "<!", to
    // reach the root's tag.
    while (root != std::string::npos && root + 1 < xml.size() &&
           (xml[root + 1] == '?' || xml[root + 1] == '!'))
        root = xml.find('<', root + 1);
    if (root == std::string::npos)
        return 0.001f;
    const std::string tag = xml.substr(root, xml.find('>', root) - root);
    // Five characters of "unit=", then the quote, then the value: unit="inch" gives inch and
    // 0.0254. The size test above the reads keeps both inside the tag.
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
    // Matched exactly, letter case included; a word not in the table counts as millimetres.
    for (const Word& w : words)
        if (value == w.word)
            return w.metres;
    return 0.001f;
}

float manufacturingUnit(const std::string& path, const std::string& kind) {
    // A 3MF file is an archive; an AMF file plain XML unless compressed.
    std::string head = archiveEntryHead(path, kind == "3mf" ? ".model" : "");
    // When this gives nothing either, the empty text has no root and the unit is millimetres.
    if (head.empty() && kind == "amf")
        head = fileHead(path);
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
    // The factor is in centimetres, so 2.54 gives 0.0254 m. Zero, negative or non-finite factors
    // are passed over, as they would flatten, mirror or destroy the model; the file's kind then
    // decides.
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
    // Written as a negation so that NaN also gives nothing.
    if (!(largestMetres > largestPlausibleMetres))
        return std::nullopt;
    // 1800 is read as centimetres, 18 m; 25000 is over the 10000 limit and is read as millimetres,
    // 25 m.
    return largestMetres <= 100 * largestPlausibleMetres ? LengthUnit::cm : LengthUnit::mm;
}
