// The length unit a model file's numbers are in: what its format declares, what --unit says,
// or for a file without units, the one that makes its size plausible.
#pragma once

#include <optional>
#include <string>

struct aiScene;

enum class LengthUnit { m, cm, mm, in, ft };

// "m", "cm", "mm", "in" or "ft"; nothing for any other text.
std::optional<LengthUnit> parseLengthUnit(const std::string& text);
float unitMetres(LengthUnit unit);
const char* unitWord(LengthUnit unit); // "centimetres"

struct FileUnit {
    float metres = 1;      // metres per unit of the file's numbers as Assimp gives them
    bool declared = false; // false: the format has no unit, so metres is a guess
};

// FBX's UnitScaleFactor; the unit attribute of 3MF and AMF files (millimetres when absent, as
// their formats say); metres for glTF, X3D, VRML and .blend; Collada's and IFC's own units,
// which Assimp applies itself. Not declared for the rest (OBJ, STL, PLY, 3DS, X, ...).
FileUnit fileUnit(const aiScene& scene, const std::string& path);

// The largest extent in metres beyond which a model without units is taken to be in a smaller
// unit: nothing a person walks around is this large and drawn without stating its unit.
constexpr float largestPlausibleMetres = 100;

// The unit that makes `largestMetres` (read as metres) plausible: centimetres up to 100 times
// largestPlausibleMetres, millimetres beyond; nothing when it is plausible as it is.
std::optional<LengthUnit> plausibleUnit(float largestMetres);
