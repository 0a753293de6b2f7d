// Small model files written by the tests themselves, in a fresh folder per test.
#pragma once

#include <filesystem>
#include <string>

// A folder of its own under the system's temporary folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

void writeText(const std::string& path, const std::string& text);
std::string readText(const std::string& path);

// OBJ of axis-aligned boxes (lo, hi corners), counter-clockwise from outside as OBJ has it,
// without normals; material "m<k>" for box k, from the .mtl of the same name when mtl is set.
struct ObjBox {
    float lo[3], hi[3];
};
std::string objBoxes(const std::initializer_list<ObjBox>& boxes, const std::string& mtlFile = "");

// An OBJ quad in the y = 0 plane, size x size, facing up, with texture coordinates 0..1 and
// material "quad" from `mtlFile`.
std::string objQuad(float size, const std::string& mtlFile);

// A glTF 2 quad in the y = 0 plane facing up, 1 x 1 m, its buffer as a data URI (or the file
// bufferUri names), base colour (r, g, b), doubleSided as given.
std::string gltfQuad(bool doubleSided, const float color[3], const std::string& bufferUri = "");
// The bytes of that buffer, for a test that writes them to a file of its own.
std::string gltfQuadBuffer();

// A Collada box of `size` units of `metre` metres each, with a point light above it.
std::string colladaBoxWithLight(float size, float metre);

// A PNG of width x height pixels, each (r, g, b).
void writePng(const std::string& path, int width, int height, unsigned char r, unsigned char g,
              unsigned char b);

// Files that Assimp 5.2 cannot read. An X file of 200,000 nested frames: its reader recurses
// once a frame until the stack overflows.
std::string nestedFramesX();
// A PLY header without its end, on which its reader spins for ever.
inline const std::string endlessPly = "ply\nformat ascii 1.0\nelement vertex 1\n";
// An OFF file whose header claims 3.5 billion vertices, for which its reader makes room.
inline const std::string greedyOff = "OFF\n3500000000 6 0\n-0.5 -0.5 0.5\n0.5 -0.5 0.5\n";
