// Which axis of a model file points up, and the turn that stands the model on the viewer's y.
#pragma once

#include <assimp/matrix4x4.h>

#include <optional>
#include <string>

struct aiScene;

// file: as the file's format or its own header says (upAxisOfFile).
enum class UpAxis { file, x, negativeX, y, negativeY, z, negativeZ };

// "x", "-x", "y", "-y", "z", "-z" or "file"; nothing for any other text.
std::optional<UpAxis> parseUpAxis(const std::string& text);
const char* upAxisName(UpAxis up);

// FBX's UpAxis and UpAxisSign; z for Blender, 3MF and AMF files (their world and build
// direction); y for the rest (Assimp turns Collada, IFC and MD2 files itself).
UpAxis upAxisOfFile(const aiScene& scene, const std::string& path);

// The rotation, never a mirror, that takes `up` (not file) to +y.
aiMatrix4x4 upTurn(UpAxis up);
