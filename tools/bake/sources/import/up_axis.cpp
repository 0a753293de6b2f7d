/*
 * Maps between up axes and their option texts, works out a file's up axis from its kind or
 * metadata, and gives the matrix that turns that axis to +y. A choice of `file` has to be settled
 * by upAxisOfFile before upTurn, which leaves such a model unturned.
 */
#include "tools/bake/sources/import/up_axis.h"
#include "tools/bake/sources/import/file_kind.h"

#include <assimp/scene.h>

namespace {

struct Named {
    const char* name;
    UpAxis up;
};
constexpr Named names[] = {
    {"x", UpAxis::x}, {"-x", UpAxis::negativeX}, {"y", UpAxis::y},      {"-y", UpAxis::negativeY},
    {"z", UpAxis::z}, {"-z", UpAxis::negativeZ}, {"file", UpAxis::file}};

} // namespace

std::optional<UpAxis> parseUpAxis(const std::string& text) {
    for (const Named& n : names)
        if (text == n.name)
            return n.up;
    return std::nullopt;
}

const char* upAxisName(UpAxis up) {
    for (const Named& n : names)
        if (up == n.up)
            return n.name;
    return "file";
}

UpAxis upAxisOfFile(const aiScene& scene, const std::string& path) {
    const std::string kind = fileKind(path);
    if (kind == "blend" || kind == "3mf" || kind == "amf")
        return UpAxis::z;
    // A missing sign leaves the 1 set here, so the axis is taken as positive.
    int axis = 1, sign = 1;
    if (!scene.mMetaData || !scene.mMetaData->Get("UpAxis", axis))
        return UpAxis::y;
    scene.mMetaData->Get("UpAxisSign", sign);
    const UpAxis positive[] = {UpAxis::x, UpAxis::y, UpAxis::z};
    const UpAxis negative[] = {UpAxis::negativeX, UpAxis::negativeY, UpAxis::negativeZ};
    // Checked before the arrays are indexed. Axis 2 with sign -1 gives negativeZ.
    if (axis < 0 || axis > 2)
        return UpAxis::y;
    return sign < 0 ? negative[axis] : positive[axis];
}

aiMatrix4x4 upTurn(UpAxis up) {
    // Each row makes one of the viewer's x, y, z of the file's; each a turn about one axis.
    switch (up) {
    case UpAxis::x:
        return {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    case UpAxis::negativeX:
        return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    case UpAxis::negativeY:
        return {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    case UpAxis::z:
        // The file's (0, 0, 1) becomes (0, 1, 0) and its (0, 1, 0) becomes (0, 0, -1); the minus
        // keeps the determinant at +1, without which the model would be mirrored.
        return {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    case UpAxis::negativeZ:
        return {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    case UpAxis::y:
    case UpAxis::file:
        break;
    }
    // Assimp's default matrix is the identity.
    return {};
}
