/*
 * Builds small model files as text in memory, in OBJ, glTF, Collada and X form, and gives tests
 * the scratch folder and file helpers to put them on disk. The model builders return strings and
 * touch no file; a test passes the result to writeText with a path from ScratchFolder, while
 * writePng writes straight to its path. The OBJ and Collada boxes number their corners alike, so
 * both use the same face list.
 */
#include "test_models.h"

#include <stb_image_write.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// The process id keeps test programs running at once apart, and the counter keeps the folders of
// one process apart. It is atomic so that two threads cannot draw the same number.
ScratchFolder::ScratchFolder() {
    static std::atomic<int> count{0};
    path_ = fs::temp_directory_path() /
            ("quor-bake-test-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    // Process ids come round again, so a folder left behind by a run that was killed is emptied
    // first.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code reports a failed removal there instead of throwing, which in
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // One check serves both failures: writing to a stream that did not open leaves it failed too.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, with no error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string objBoxes(const std::initializer_list<ObjBox>& boxes, const std::string& mtlFile) {
    std::ostringstream obj;
    if (!mtlFile.empty())
        obj << "mtllib " << mtlFile << "\n";
    // OBJ counts vertices from 1 through the whole file, so base is 1 for the first box and 9 for
    // the second.
    int base = 1, k = 0;
    for (const ObjBox& b : boxes) {
        // The bits of i choose lo or hi: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is hi x, lo y, hi z.
        for (int i = 0; i < 8; ++i)
            obj << "v " << (i & 1 ? b.hi[0] : b.lo[0]) << " " << (i & 2 ? b.hi[1] : b.lo[1]) << " "
                << (i & 4 ? b.hi[2] : b.lo[2]) << "\n";
        obj << "usemtl m" << k++ << "\n";
        // Counter-clockwise from outside: -x, +x, -y, +y, -z, +z.
        const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        // The table holds corner numbers 0 to 7 within a box; for the second box the face 0 4 6 2
        // is written as 9 13 15 11.
        for (const auto& f : faces)
            obj << "f " << base + f[0] << " " << base + f[1] << " " << base + f[2] << " "
                << base + f[3] << "\n";
        base += 8;
    }
    return obj.str();
}

std::string objQuad(float size, const std::string& mtlFile) {
    std::ostringstream obj;
    obj << "mtllib " << mtlFile << "\nusemtl quad\n";
    obj << "v 0 0 0\nv " << size << " 0 0\nv " << size << " 0 " << size << "\nv 0 0 " << size
        << "\n";
    // Coordinate k belongs to vertex k, so u runs with x and v with z, and the texture covers the
    // quad once at any size.
    obj << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    // Counter-clockwise seen from above (+y): x then -z... (0,0,0) (0,0,s) (s,0,s) (s,0,0).
    obj << "f 1/1 4/4 3/3 2/2\n";
    return obj.str();
}

namespace {

// Each three bytes become four digits of six bits. Bytes missing at the end count as zero in n and
// show as '=': the single byte 255 gives "/w==".
std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// Copies the value as it lies in memory, so T must be a plain number type, and the result is the
// little-endian order glTF asks for only on a little-endian machine.
template <typename T> void append(std::vector<std::uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

} // namespace

namespace {

// Four positions of three floats take 48 bytes, then six indices take 12. The loop variable's type
// makes each index two bytes. gltfQuad states these offsets, counts and bounds as fixed text, so a
// change here needs one there.
std::vector<std::uint8_t> quadBuffer() {
    std::vector<std::uint8_t> data;
    const float positions[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (const auto& p : positions)
        for (float v : p)
            append(data, v);
    // Counter-clockwise seen from above.
    for (std::uint16_t i : {0, 3, 2, 0, 2, 1})
        append(data, i);
    return data;
}

} // namespace

std::string gltfQuadBuffer() {
    const std::vector<std::uint8_t> data = quadBuffer();
    return std::string(data.begin(), data.end());
}

std::string gltfQuad(bool doubleSided, const float color[3], const std::string& bufferUri) {
    const std::vector<std::uint8_t> data = quadBuffer();
    // A given bufferUri goes into the JSON unescaped, and the file it names must hold
    // gltfQuadBuffer's bytes, as byteLength is still counted from them.
    const std::string uri =
        bufferUri.empty() ? "data:application/octet-stream;base64," + base64(data) : bufferUri;
    std::ostringstream g;
    g << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
      << R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],)"
      << R"("materials":[{"name":"plane","doubleSided":)" << (doubleSided ? "true" : "false")
      << R"(,"pbrMetallicRoughness":{"baseColorFactor":[)" << color[0] << "," << color[1] << ","
      << color[2] << R"(,1]}}],)"
      << R"("buffers":[{"byteLength":)" << data.size() << R"(,"uri":")" << uri << R"("}],)"
      << R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
      << R"({"buffer":0,"byteOffset":48,"byteLength":12}],)"
      << R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
      << R"("min":[0,0,0],"max":[1,0,1]},)"
      << R"({"bufferView":1,"componentType":5123,"count":6,"type":"SCALAR"}]})";
    return g.str();
}

// Coordinates stay in units and metre goes only into the unit tag, so scaling is left to the
// reader: size 2 with metre 0.5 describes a box 1 m wide. The light hangs over the box's middle at
// three times its height, (1, 6, 1) for size 2.
std::string colladaBoxWithLight(float size, float metre) {
    std::ostringstream d;
    const float s = size;
    d << R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter=")"
      << metre << R"(" name="unit"/><up_axis>Y_UP</up_axis></asset>
<library_lights><light id="lamp" name="lamp"><technique_common><point>
<color>1 0.9 0.8</color><constant_attenuation>1</constant_attenuation>
<linear_attenuation>0</linear_attenuation><quadratic_attenuation>0.5</quadratic_attenuation>
</point></technique_common></light></library_lights>
<library_geometries><geometry id="box"><mesh>
<source id="p"><float_array id="pa" count="24">)";
    for (int i = 0; i < 8; ++i)
        d << (i & 1 ? s : 0) << " " << (i & 2 ? s : 0) << " " << (i & 4 ? s : 0) << " ";
    d << R"(</float_array><technique_common><accessor source="#pa" count="8" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<polylist count="6"><input semantic="VERTEX" source="#v" offset="0"/><vcount>4 4 4 4 4 4</vcount>
<p>0 4 6 2 1 3 7 5 0 1 5 4 2 6 7 3 0 2 3 1 4 5 7 6</p></polylist>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene">
<node id="boxnode" name="boxnode"><instance_geometry url="#box"/></node>
<node id="lampnode" name="lampnode"><translate>)"
      << s / 2 << " " << s * 3 << " " << s / 2
      << R"(</translate><instance_light url="#lamp"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
    return d.str();
}

void writePng(const std::string& path, int width, int height, unsigned char r, unsigned char g,
              unsigned char b) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    // Rows are packed without padding, hence the stride of width * 3. The function returns 0 when
    // it fails.
    if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3))
        throw std::runtime_error("cannot write " + path);
}

std::string nestedFramesX() {
    std::string text = "xof 0303txt 0032\n";
    // No frame is ever closed, so the depth only grows; the text comes to about 1.2 MB.
    for (int k = 0; k < 200000; ++k)
        text += "Frame{";
    return text;
}
