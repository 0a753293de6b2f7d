// The names of a scene's ten files in the viewer's folder, in the order the build lists them:
// the six geometry files, the base textures by texture id, the lightmap. The build, the scripts
// and the end-to-end tests read the quoted names from this file, so each name is written once.
#pragma once

#include <array>

inline constexpr const char* verticesFile = "Vertices.sng";
inline constexpr const char* normalsFile = "Normals.sng";
inline constexpr const char* texCoordsFile = "TexCoords.sng";
inline constexpr const char* textureIdFile = "TextureId.sng";
inline constexpr const char* texCoords2File = "TexCoords2.sng";
inline constexpr const char* texture2IdFile = "Texture2Id.sng";
inline constexpr const char* wallTextureFile = "wall.tga";     // texture id 0
inline constexpr const char* groundTextureFile = "ground.tga"; // texture id 1
inline constexpr const char* roofTextureFile = "roof.tga";     // texture id 2
inline constexpr const char* lightmapFile = "lightmap.tga";    // lightmap id 0

inline constexpr std::array<const char*, 6> geometryFiles{
    verticesFile, normalsFile, texCoordsFile, textureIdFile, texCoords2File, texture2IdFile};
inline constexpr std::array<const char*, 10> sceneFiles{
    verticesFile,   normalsFile,     texCoordsFile,     textureIdFile,   texCoords2File,
    texture2IdFile, wallTextureFile, groundTextureFile, roofTextureFile, lightmapFile};
