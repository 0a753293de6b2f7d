#include "render/renderer.h"

#include "glext/unit_switch.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

constexpr std::int32_t textureUnit0 = 0x84C0; // GL_TEXTURE0_ARB
constexpr std::int32_t textureUnit1 = 0x84C1; // GL_TEXTURE1_ARB
constexpr GLint envCombine = 0x8570;          // GL_COMBINE_ARB
constexpr GLenum envCombineRgb = 0x8571;      // GL_COMBINE_RGB_ARB
constexpr GLenum envRgbScale = 0x8573;        // GL_RGB_SCALE_ARB

// Both sides of a unit switch, the client side first.
void selectUnit(std::int32_t unit) {
    extClientActiveTexture(unit);
    extActiveTexture(unit);
}

// One unit's half of a batch's setup: name bound in envMode, coordinates as pairs from coords.
void enableUnit(std::int32_t unit, GLuint name, GLint envMode, const void* coords) {
    selectUnit(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glTexCoordPointer(2, GL_FLOAT, 8, coords);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// One unit's half of the teardown.
void disableUnit(std::int32_t unit) {
    selectUnit(unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

// A batch id outside the table binds GL's default texture rather than reading past it.
GLuint textureName(const TextureTable& table, std::int32_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= table.size()) {
        return 0;
    }
    return table[static_cast<std::size_t>(id)];
}

} // namespace

void drawScene(const Geometry& geometry, const TextureTable& textures,
               const TextureTable& lightmaps, int lightmapScale) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (geometry.vertexCount <= 0) {
        return;
    }

    // Every batch is a range of the one set of scene-wide arrays: the pointers never change.
    const void* texCoords = geometry.texCoords.data();
    const void* texCoords2 = geometry.texCoords2.data();
    const void* vertices = geometry.vertices.data();
    const void* normals = geometry.normals.data();
    const void* colors = geometry.colors.data();

    // Taken once; never past the end of the batch table.
    const std::int32_t tableLast = static_cast<std::int32_t>(geometry.batches.size()) - 1;
    const std::int32_t batchCount = std::min(geometry.batchCount, tableLast);
    for (std::int32_t i = 1; i <= batchCount; ++i) {
        const DrawBatch& batch = geometry.batches[static_cast<std::size_t>(i)];

        enableUnit(textureUnit0, textureName(textures, batch.textureId), GL_REPLACE, texCoords);
        const bool scaled = lightmapScale > 1;
        enableUnit(textureUnit1, textureName(lightmaps, batch.lightmapId),
                   scaled ? envCombine : GL_MODULATE, texCoords2);
        if (scaled) {
            // The same product, scaled: a lightmap stored divided can brighten its texture.
            glTexEnvi(GL_TEXTURE_ENV, envCombineRgb, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, envRgbScale, lightmapScale);
        }

        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glNormalPointer(GL_FLOAT, 0, normals);
        // The first three floats of each 16-byte colour.
        glColorPointer(3, GL_FLOAT, 16, colors);

        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);

        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);

        disableUnit(textureUnit1);
        disableUnit(textureUnit0);
    }

    glDisable(GL_BLEND);
}
