#include "scene/geometry.h"

#include "platform/system.h"
#include "scene/draw_batches.h"
#include "scene/file_names.h"
#include "scene/geometry_file.h"
#include "scene/geometry_layout.h"

namespace {

template <typename T> std::size_t byteSize(const std::vector<T>& buffer) {
    return buffer.size() * sizeof(T);
}

// Opens, reads from the first byte into buffer, and closes one file.
template <typename T>
void readFile(const std::string& folder, const char* name, std::vector<T>& buffer) {
    GeometryFile file(joinPath(folder, name));
    file.readInto(buffer.data(), byteSize(buffer));
}

} // namespace

GeometryRead loadGeometry(Geometry& g, const std::string& folder) {
    {
        GeometryFile file(joinPath(folder, verticesFile));
        const std::int32_t count = vertexCountForLength(file.length());
        if (count > maxVertexCount || !allocateGeometry(g, count)) {
            allocateGeometry(g, 0); // the same empty scene as a missing file's
            buildColorsAndBatches(g);
            return GeometryRead::tooLarge;
        }
        file.readInto(g.vertices.data(), byteSize(g.vertices));
    }
    // The coordinate files hold 8-byte pairs but fill buffers of 12 bytes per vertex.
    readFile(folder, normalsFile, g.normals);
    readFile(folder, texCoordsFile, g.texCoords);
    readFile(folder, textureIdFile, g.textureIds);
    readFile(folder, texCoords2File, g.texCoords2);
    readFile(folder, texture2IdFile, g.texture2Ids);
    buildColorsAndBatches(g);
    return GeometryRead::read;
}
