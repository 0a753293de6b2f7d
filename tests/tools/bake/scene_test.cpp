// The baked place as the viewer gets it: winding, batches, files, the first view, determinism.
#include "scene/file_names.h"
#include "tools/bake/charts/model_charts.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/sources/courtyard/courtyard_model.h"
#include "tools/bake/sources/courtyard/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float pi = 3.14159265f;

// One bake shared by the tests; few sky rays keep it quick (geometry and charts do not change).
const BakedScene& scene() {
    static const BakedScene baked = [] {
        BakeOptions options;
        options.skyRays = 6;
        return bakeScene(options);
    }();
    return baked;
}

const RayScene& rays() {
    return scene().rays->scene;
}

enum class Seen { nothing, front, back };

// What a ray from p meets first, as the viewer would judge it.
Seen firstSurface(Vec3 p, Vec3 dir) {
    RayHit hit = rays().nearest(p, dir, 1e-3f);
    if (hit.triangle < 0)
        return Seen::nothing;
    return seesBackFace(scene(), p, dir) ? Seen::back : Seen::front;
}

std::vector<Vec3> sphereDirections(int n) {
    std::vector<Vec3> dirs;
    for (int k = 0; k < n; ++k) { // Fibonacci sphere
        float y = 1 - 2 * (k + 0.5f) / n, r = std::sqrt(1 - y * y), phi = k * 2.39996323f;
        dirs.push_back({r * std::cos(phi), y, r * std::sin(phi)});
    }
    return dirs;
}

template <typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

} // namespace

TEST(Scene, EveryTriangleIsClockwiseFromTheSideItIsSeenFrom) {
    const SceneFiles& f = scene().files;
    ASSERT_EQ(f.vertices.size() % 3, 0u);
    auto v = [&](std::size_t i) { return Vec3{f.vertices[i].x, f.vertices[i].y, f.vertices[i].z}; };
    const std::vector<Vec3> dirs = sphereDirections(48);
    int checked = 0;
    for (std::size_t i = 0; i < f.vertices.size(); i += 3) {
        Vec3 n{f.normals[i].x, f.normals[i].y, f.normals[i].z};
        ASSERT_NEAR(length(n), 1, 1e-4f);
        // The viewer draws only faces that are clockwise on screen: the geometric normal of
        // (a, b, c) must point away from the side the face is meant to be seen from.
        Vec3 geometric = cross(v(i + 1) - v(i), v(i + 2) - v(i));
        ASSERT_LT(dot(geometric, n), 0) << "triangle " << i / 3;
        // And that side is open space: everything seen from just in front is seen from the front.
        Vec3 centre = (v(i) + v(i + 1) + v(i + 2)) * (1.0f / 3);
        Vec3 p = centre + n * 0.5f;
        for (Vec3 d : dirs)
            if (dot(d, n) > 0.05f) {
                EXPECT_NE(firstSurface(p, d), Seen::back)
                    << "triangle " << i / 3 << " at " << centre.x << "," << centre.y << ","
                    << centre.z;
                ++checked;
            }
    }
    EXPECT_GT(checked, 1000);
}

TEST(Scene, NoCornerLiesInsideAnotherPolygonsEdge) {
    // A T-junction lets the rasteriser open hairline cracks; checked here by brute force.
    const std::vector<Face> faces = buildPlace(1).faces;
    std::vector<Vec3> corners;
    for (const Face& f : faces)
        for (const Polygon2& p : f.polygons)
            for (Vec2 c : p)
                corners.push_back(facePoint(f, c));
    for (const Face& f : faces)
        for (const Polygon2& p : f.polygons)
            for (std::size_t i = 0; i < p.size(); ++i) {
                Vec3 a = facePoint(f, p[i]), b = facePoint(f, p[(i + 1) % p.size()]);
                Vec3 ab = b - a;
                float len = length(ab);
                for (Vec3 q : corners) {
                    float along = dot(q - a, ab) / len;
                    if (along < 0.05f || along > len - 0.05f)
                        continue;
                    ASSERT_GT(length(q - (a + ab * (along / len))), 0.005f)
                        << "corner " << q.x << "," << q.y << "," << q.z << " inside an edge";
                }
            }
}

TEST(Scene, WalkingAroundNeverShowsAHoleOrAWrongSide) {
    // Eye positions over the whole ground at standing and at raised height; those inside a
    // solid (which see back faces all round) are skipped, every other one sees only fronts.
    const std::vector<Vec3> dirs = sphereDirections(40);
    int openPoints = 0;
    for (float y : {40.3f, 125.3f})
        for (float x = -789.3f; x <= 790; x += 23.1f)
            for (float z = -788.7f; z <= 790; z += 23.3f) {
                Vec3 p{x, y, z};
                int back = 0, nothingBelow = 0;
                for (Vec3 d : dirs) {
                    Seen s = firstSurface(p, d);
                    back += s == Seen::back;
                    // A ray down to a point of the ground must meet something.
                    Vec3 g = p + d * (p.y / std::max(-d.y, 1e-6f));
                    bool ontoGround = d.y < 0 && std::fabs(g.x) < 799 && std::fabs(g.z) < 799;
                    nothingBelow += s == Seen::nothing && ontoGround;
                }
                if (back * 2 > static_cast<int>(dirs.size()))
                    continue; // inside a wall, a pillar or the roof
                ++openPoints;
                EXPECT_EQ(back, 0) << "wrong side seen from " << x << "," << y << "," << z;
                EXPECT_EQ(nothingBelow, 0) << "hole in the ground below " << x << "," << z;
            }
    EXPECT_GT(openPoints, 8000);
}

TEST(Scene, StartViewShowsGroundWallsAndRoofWithLittleSky) {
    PreviewStats stats;
    RgbImage image = renderPreview(scene(), startView(), stats);
    EXPECT_EQ(stats.pixels, 312 * 213);
    EXPECT_LT(stats.share(-1), 0.5);
    for (int texture = 0; texture < 3; ++texture)
        EXPECT_GT(stats.share(texture), 0.08) << "texture " << texture;
    EXPECT_EQ(stats.wrongSide, 0);
    // Looking round from the start and from inside the hall shows no wrong side either.
    for (Vec3 eye : {startView().eye, Vec3{180, 40, 0}, Vec3{30, 40, 150}, Vec3{-300, 60, -300}})
        for (int k = 0; k < 8; ++k) {
            ViewPoint view = startView();
            view.eye = eye;
            view.yaw = k * pi / 4;
            view.pitch = (k % 3 - 1) * 0.4f;
            renderPreview(scene(), view, stats);
            EXPECT_EQ(stats.wrongSide, 0) << eye.x << "," << eye.z << " yaw " << k;
        }
}

TEST(Scene, VerticesComeInThreeBatchesWithOneLightmap) {
    const SceneFiles& f = scene().files;
    const std::size_t n = f.vertices.size();
    ASSERT_GT(n, 0u);
    for (auto* size : {&f.normals, &f.vertices})
        EXPECT_EQ(size->size(), n);
    EXPECT_EQ(f.texCoords.size(), n);
    EXPECT_EQ(f.texCoords2.size(), n);
    EXPECT_EQ(f.textureIds.size(), n);
    EXPECT_EQ(f.texture2Ids.size(), n);
    // Runs of equal base texture, as the viewer groups them into batches.
    std::vector<int> runs;
    for (std::size_t i = 0; i < n; ++i)
        if (runs.empty() || runs.back() != f.textureIds[i])
            runs.push_back(f.textureIds[i]);
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 2}));
    for (std::int32_t id : f.texture2Ids)
        ASSERT_EQ(id, 0);
}

TEST(Scene, FilesHaveTheLayoutsTheViewerReads) {
    const SceneFiles& f = scene().files;
    const std::size_t n = f.vertices.size();
    auto contents = fileContents(f);
    ASSERT_EQ(contents.size(), 10u);
    const std::size_t recordSizes[] = {12, 12, 8, 4, 8, 4}; // in the order of geometryFiles
    for (std::size_t k = 0; k < 10; ++k)
        EXPECT_EQ(contents[k].name, sceneFiles[k]);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(contents[k].bytes.size(), recordSizes[k] * n) << geometryFiles[k];
    // Little-endian floats: the first vertex's x read back from the bytes.
    float x0;
    std::memcpy(&x0, contents[0].bytes.data(), 4);
    EXPECT_EQ(x0, f.vertices[0].x);
    for (std::size_t k = 6; k < 10; ++k) {
        const std::vector<std::uint8_t>& tga = contents[k].bytes;
        SCOPED_TRACE(contents[k].name);
        ASSERT_GE(tga.size(), 18u);
        int w = tga[12] | tga[13] << 8, h = tga[14] | tga[15] << 8;
        EXPECT_EQ(tga[2], 2);
        EXPECT_EQ(tga[16], 24);
        EXPECT_EQ(w & (w - 1), 0);
        EXPECT_EQ(h & (h - 1), 0);
        EXPECT_GE(w, 256);
        EXPECT_EQ(tga.size(), 18u + 3u * w * h);
    }
}

TEST(Scene, LightmapReadsStayInsideEachChartAndItsGutterIsFilled) {
    const BakedScene& s = scene();
    const SceneFiles& f = s.files;
    for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const ChartRect& r = s.charts.rects[s.charts.chart[i / 3]];
        float x = f.texCoords2[i].u * s.charts.width, y = f.texCoords2[i].v * s.charts.height;
        // Bilinear reads at the vertex mix only lumel centres of the chart, not its gutter.
        ASSERT_GE(x, r.x + r.padding + 0.5f - 1e-3f) << "vertex " << i;
        ASSERT_LE(x, r.x + r.w - r.padding - 0.5f + 1e-3f) << "vertex " << i;
        ASSERT_GE(y, r.y + r.padding + 0.5f - 1e-3f) << "vertex " << i;
        ASSERT_LE(y, r.y + r.h - r.padding - 0.5f + 1e-3f) << "vertex " << i;
    }
    for (const ChartRect& r : s.charts.rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ASSERT_NE(const_cast<LightmapTexels&>(s.texels).stateAt(x, y), lumelEmpty)
                    << "gutter lumel " << x << "," << y;
}

TEST(Scene, LitAreasAreNearWhiteAndShadowsDarkButNotBlack) {
    const BakedScene& s = scene();
    const std::vector<std::uint8_t>& rgb = s.files.lightmap.rgb;
    std::size_t baked = 0, bright = 0, dark = 0;
    int darkest = 255;
    for (std::size_t k = 0; k < s.texels.state.size(); ++k) {
        if (s.texels.state[k] != lumelBaked)
            continue;
        int g = rgb[3 * k + 1];
        ++baked;
        bright += g >= 235;
        dark += g < 170;
        darkest = std::min(darkest, g);
    }
    ASSERT_GT(baked, 100000u);
    EXPECT_GT(bright, baked / 5);
    EXPECT_GT(dark, baked / 20);
    EXPECT_GT(darkest, 40);
}

TEST(Scene, SameBytesOnEveryRunWhateverTheThreadCount) {
    BakeOptions options;
    options.skyRays = 6;
    auto a = fileContents(bakeScene(options, BakeContext(1)).files);
    auto b = fileContents(bakeScene(options, BakeContext(5)).files);
    auto c = fileContents(scene().files);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_TRUE(a[k].bytes == b[k].bytes) << a[k].name;
        EXPECT_TRUE(a[k].bytes == c[k].bytes) << a[k].name;
    }
}

TEST(Scene, ModelTrianglesAndVertexRecordsAreTheSameOnOneThreadAndOnMany) {
    // Enough copies of the place for several blocks of copies and runs of faces and triangles.
    const Place place = buildPlace(9, BakeContext(5)), alone = buildPlace(9, BakeContext(1));
    EXPECT_TRUE(sameBytes(place.lights, alone.lights));
    const std::vector<Triangle> one = triangulate(alone.faces, BakeContext(1));
    ASSERT_GT(one.size(), 40000u);
    EXPECT_TRUE(sameBytes(one, triangulate(place.faces, BakeContext(5))));
    const Model model = courtyardModel(place, one, BakeContext(1));
    const Model many = courtyardModel(place, one, BakeContext(5));
    const MeshCharts charts =
        suppliedCharts(model, packCharts(model.charts.extent), BakeContext(5));
    SceneFiles a, b;
    fillVertexRecords(a, model, charts.uv, BakeContext(1));
    fillVertexRecords(b, many, charts.uv, BakeContext(5));
    ASSERT_EQ(a.vertices.size(), 3 * one.size());
    EXPECT_TRUE(sameBytes(a.vertices, b.vertices));
    EXPECT_TRUE(sameBytes(a.normals, b.normals));
    EXPECT_TRUE(sameBytes(a.texCoords, b.texCoords));
    EXPECT_TRUE(sameBytes(a.textureIds, b.textureIds));
    EXPECT_TRUE(sameBytes(a.texCoords2, b.texCoords2));
    EXPECT_TRUE(sameBytes(a.texture2Ids, b.texture2Ids));
}
