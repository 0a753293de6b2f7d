#include "scene/geometry.h"

#include "platform/system.h"
#include "scene/draw_batches.h"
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

void loadGeometry(Geometry& g, const std::string& folder) {
    {
        GeometryFile file(joinPath(folder, "Vertices.sng"));
        allocateGeometry(g, vertexCountForLength(file.length()));
        file.readInto(g.vertices.data(), byteSize(g.vertices));
    }
    // The coordinate files hold 8-byte pairs but fill buffers of 12 bytes per vertex.
    readFile(folder, "Normals.sng", g.normals);
    readFile(folder, "TexCoords.sng", g.texCoords);
    readFile(folder, "TextureId.sng", g.textureIds);
    readFile(folder, "TexCoords2.sng", g.texCoords2);
    readFile(folder, "Texture2Id.sng", g.texture2Ids);
    buildColorsAndBatches(g);
}
