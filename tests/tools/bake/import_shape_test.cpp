// Imported models at their real size, upright, facing outward, on the right ground, with a
// lightmap of their own size.
#include "tools/bake/sources/import/ground_layout.h"
#include "tools/bake/sources/import/import_bake.h"
#include "tools/bake/sources/import/orient_faces.h"
#include "tools/bake/sources/import/own_ground.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

Vec3 centroid(const MeshTriangle& t) {
    return (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3);
}

Vec3 drawnSide(const MeshTriangle& t) {
    return normalize(cross(t.p[2] - t.p[0], t.p[1] - t.p[0]));
}

// An OBJ box with the corners of every face (or of every other face) in the other order.
std::string turnedBox(bool everyFace) {
    std::string text = objBoxes({{{0, 0, 0}, {1, 1, 1}}});
    std::string out;
    std::size_t start = 0, face = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("f ") && (everyFace || face++ % 2 == 0)) {
            std::vector<std::string> corners;
            for (std::size_t at = 2; at < line.size();) {
                std::size_t space = line.find(' ', at);
                corners.push_back(line.substr(at, space - at));
                at = space == std::string::npos ? line.size() : space + 1;
            }
            std::reverse(corners.begin(), corners.end());
            line = "f";
            for (const std::string& c : corners)
                line += " " + c;
        }
        out += line + "\n";
    }
    return out;
}

// The triangles that are not ours or the file's ground.
Box bodyBox(const PreparedModel& m) {
    std::vector<MeshTriangle> body;
    for (const MeshTriangle& t : m.scene.triangles)
        if (t.material != m.placement.ground && std::fabs(drawnSide(t).y) < 0.99f)
            body.push_back(t);
    return boundingBox(body);
}

// The baked light (mean of r, g, b) at a point of triangle t, by its barycentric weights.
float lightAt(const ImportedBake& bake, std::size_t t, float b1, float b2) {
    const auto file = std::find_if(bake.files.begin(), bake.files.end(),
                                   [](const NamedFile& f) { return f.name == "lightmap.tga"; });
    if (file == bake.files.end())
        return -1;
    const auto& uv = bake.charts.uv[t];
    const float u = uv[0].s + (uv[1].s - uv[0].s) * b1 + (uv[2].s - uv[0].s) * b2;
    const float v = uv[0].t + (uv[1].t - uv[0].t) * b1 + (uv[2].t - uv[0].t) * b2;
    const std::size_t texel = static_cast<std::size_t>(v * bake.charts.height) * bake.charts.width +
                              static_cast<std::size_t>(u * bake.charts.width);
    const std::uint8_t* bgr = &file->bytes[18 + 3 * texel];
    return (bgr[0] + bgr[1] + bgr[2]) / 3.0f;
}

// The same on the ground that faces up at (x, 0, z).
float groundLight(const ImportedBake& bake, float x, float z) {
    for (std::size_t t = 0; t < bake.model.scene.triangles.size(); ++t) {
        const MeshTriangle& tri = bake.model.scene.triangles[t];
        if (drawnSide(tri).y < 0.99f || std::fabs(tri.p[0].y) > 1e-3f)
            continue;
        const float ax = tri.p[1].x - tri.p[0].x, az = tri.p[1].z - tri.p[0].z;
        const float bx = tri.p[2].x - tri.p[0].x, bz = tri.p[2].z - tri.p[0].z;
        const float px = x - tri.p[0].x, pz = z - tri.p[0].z, det = ax * bz - bx * az;
        const float b1 = (px * bz - bx * pz) / det, b2 = (ax * pz - px * az) / det;
        if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1)
            return lightAt(bake, t, b1, b2);
    }
    return -1;
}

TEST(Orientation, ClosedPiecesFaceOutwardWhateverTheirWinding) {
    ScratchFolder dir;
    for (bool everyFace : {true, false}) {
        SCOPED_TRACE(everyFace ? "inside out" : "every other face turned");
        writeText(dir.file("box.obj"), turnedBox(everyFace));
        ModelGeometry g = ModelFile(dir.file("box.obj")).geometry(UpAxis::file);
        EXPECT_EQ(orientFaces(g.scene), everyFace ? 12u : 6u);
        for (const MeshTriangle& t : g.scene.triangles) {
            EXPECT_GT(dot(drawnSide(t), normalize(centroid(t) - Vec3{0.5f, 0.5f, 0.5f})), 0.3f);
            for (const Vec3& n : t.n)
                EXPECT_GT(dot(n, drawnSide(t)), 0.99f) << "normals on the drawn side";
        }
    }
    // An open sheet keeps its winding: both its sides are drawn.
    writeText(dir.file("sheet.obj"), "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4\n");
    ModelGeometry g = ModelFile(dir.file("sheet.obj")).geometry(UpAxis::file);
    EXPECT_EQ(orientFaces(g.scene), 0u);
}

// The whole import: a closed box wound inside out bakes lit, not black, outside.
TEST(Orientation, InsideOutBoxBakesLit) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), turnedBox(true));
    ImportBakeOptions options;
    options.light.skyRays = 8;
    options.light.bounces = 0;
    BakeLog log(nullptr, false);
    const ImportedBake bake = bakeImported(dir.file("box.obj"), options, {log, 2});
    const Box body = bodyBox(bake.model);
    const Vec3 middle = (body.lo + body.hi) * 0.5f;
    int outward = 0, body_triangles = 0;
    for (const MeshTriangle& t : bake.model.scene.triangles)
        if (t.material != bake.model.placement.ground) {
            ++body_triangles;
            outward += dot(drawnSide(t), centroid(t) - middle) > 0;
        }
    EXPECT_EQ(body_triangles, 12);
    EXPECT_EQ(outward, 12) << "the viewer draws the outer side";
}

TEST(Units, DeclaredGuessedAndAskedFor) {
    ScratchFolder dir;
    // A bed of 218 x 60 x 90 centimetres in an OBJ file, which has no unit.
    writeText(dir.file("bed.obj"), objBoxes({{{0, 0, 0}, {218, 60, 90}}}));
    const std::string models = "/usr/share/assimp/models/";
    const bool testModels = std::filesystem::exists(models);
    struct Case {
        std::string file;
        std::optional<LengthUnit> unit;
        float height;     // metres, as read
        const char* says; // a note that says so; empty for none
    } cases[] = {
        {dir.file("bed.obj"), std::nullopt, 0.6f, "read in centimetres, 2.18 m"},
        {dir.file("bed.obj"), LengthUnit::in, 60 * 0.0254f, ""},
        {dir.file("bed.obj"), LengthUnit::m, 60, ""},
        // 10 x 20 x 30 millimetres standing on z; one inch across.
        {models + "3MF/box.3mf", std::nullopt, 0.03f, "far smaller than a person"},
        {models + "AMF/test_with_mat.amf", std::nullopt, 0.0254f, "far smaller than a person"},
        {models + "AMF/test_with_mat.amf", LengthUnit::cm, 0.01f, "far smaller than a person"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!testModels && c.file.starts_with(models))
            continue;
        ImportOptions options;
        options.place.unit = c.unit;
        BakeLog log(nullptr, false);
        const PreparedModel m = prepareModel(c.file, options, log);
        EXPECT_NEAR(m.placement.readMetres.y, c.height, 1e-3f * c.height);
        ASSERT_EQ(log.notes().size(), *c.says ? 1u : 0u);
        if (*c.says) {
            EXPECT_NE(log.notes()[0].find(c.says), std::string::npos) << log.notes()[0];
        }
        const Box body = bodyBox(m);
        EXPECT_NEAR(body.size().y / viewerUnitsPerMetre, m.placement.shownMetres.y,
                    1e-3f * m.placement.shownMetres.y);
    }
}

TEST(UpAxis, EachAxisStandsTheModelUpright) {
    ScratchFolder dir;
    // A long bar along each axis with a knob at the end that is up.
    struct Case {
        UpAxis up;
        ObjBox bar, knob;
    } cases[] = {
        {UpAxis::x, {{0, 0, 0}, {5, 1, 1}}, {{5, 0, 0}, {6, 0.5f, 0.5f}}},
        {UpAxis::negativeX, {{0, 0, 0}, {5, 1, 1}}, {{-1, 0, 0}, {0, 0.5f, 0.5f}}},
        {UpAxis::y, {{0, 0, 0}, {1, 5, 1}}, {{0, 5, 0}, {0.5f, 6, 0.5f}}},
        {UpAxis::negativeY, {{0, 0, 0}, {1, 5, 1}}, {{0, -1, 0}, {0.5f, 0, 0.5f}}},
        {UpAxis::z, {{0, 0, 0}, {1, 1, 5}}, {{0, 0, 5}, {0.5f, 0.5f, 6}}},
        {UpAxis::negativeZ, {{0, 0, 0}, {1, 1, 5}}, {{0, 0, -1}, {0.5f, 0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(upAxisName(c.up));
        writeText(dir.file("bar.obj"), objBoxes({c.bar, c.knob}));
        const ModelGeometry g = ModelFile(dir.file("bar.obj")).geometry(c.up);
        const Box box = boundingBox(g.scene.triangles);
        EXPECT_NEAR(box.size().y, 6, 1e-4) << "standing on its length";
        // The knob's triangles are the last twelve: at the top.
        for (std::size_t t = 12; t < g.scene.triangles.size(); ++t)
            EXPECT_GT(centroid(g.scene.triangles[t]).y, box.hi.y - 1.01f);
        // Turned, never mirrored: the box's faces still face outward.
        for (std::size_t t = 0; t < 12; ++t) {
            const Vec3 middle = (box.lo + box.hi) * 0.5f;
            const Vec3 out = centroid(g.scene.triangles[t]) - middle;
            EXPECT_GT(dot(drawnSide(g.scene.triangles[t]), out), 0) << t;
        }
    }
    // A figure of an X file that lies on its back stands with --up -z.
    const std::string figure = "/usr/share/assimp/models/X/BCN_Epileptic.X";
    if (std::filesystem::exists(figure)) {
        const Vec3 lying =
            boundingBox(ModelFile(figure).geometry(UpAxis::file).scene.triangles).size();
        const Vec3 standing =
            boundingBox(ModelFile(figure).geometry(UpAxis::negativeZ).scene.triangles).size();
        EXPECT_LT(lying.y, lying.z);
        EXPECT_GT(standing.y, 2 * std::max(standing.x, standing.z));
    }
}

TEST(Ground, AFilesOwnGroundIsKeptAndTheBodyFramed) {
    ScratchFolder dir;
    // A 1 m box on a 2 km square.
    writeText(dir.file("yard.obj"),
              objBoxes({{{0, 0, 0}, {1, 1, 1}}}) +
                  "v -1000 0 -1000\nv 1000 0 -1000\nv 1000 0 1000\nv -1000 0 1000\nf 9 12 11 10\n");
    ImportBakeOptions options;
    options.light.skyRays = 8;
    options.light.bounces = 0;
    options.lightmapScale = 1; // the light itself, not its tone curve
    BakeLog log(nullptr, false);
    const ImportedBake bake = bakeImported(dir.file("yard.obj"), options, log);
    const PreparedModel& m = bake.model;
    EXPECT_TRUE(m.placement.ownGround);
    EXPECT_EQ(m.placement.ground, -1) << "no ground of ours";
    EXPECT_NEAR(m.placement.readMetres.x, 1, 1e-4) << "the body, not the square";
    const Box body = bodyBox(m);
    EXPECT_NEAR(body.size().y, viewerUnitsPerMetre, 1e-2);
    EXPECT_NEAR(body.lo.y, 0, 1e-3);
    EXPECT_TRUE(framedFromStart(body));
    EXPECT_TRUE(log.notes().empty()) << log.notes()[0];
    // The body's shadow on that ground, to the right of it and behind (the sun stands over the
    // start view's left shoulder), as sharp as on ours: the square's lumels near the body are
    // not those of a 2 km square.
    const float h = body.size().y;
    const float shadow = groundLight(bake, body.hi.x + 0.2f * h, body.hi.z + 0.2f * h);
    const float lit = groundLight(bake, body.hi.x + 0.2f * h, body.lo.z - 0.5f * h);
    EXPECT_GT(lit, 100);
    EXPECT_LT(shadow, 0.6f * lit) << shadow << " in the shadow, " << lit << " beside it";
}

// A small model's lightmap, and with it the bake's memory, follows the model's size and not
// the ground's reach.
TEST(Ground, ReachesTheFarPlaneWithALightmapOfTheModelsSize) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    ImportBakeOptions options;
    options.light.skyRays = 4;
    options.light.bounces = 0;
    BakeLog log(nullptr, false);
    const ImportedBake bake = bakeImported(dir.file("box.obj"), options, log);
    const Box all = boundingBox(bake.model.scene.triangles);
    EXPECT_GE(all.hi.x - startEyeX, viewDistance);
    EXPECT_LE(bake.charts.width * bake.charts.height, 512 * 512);
    EXPECT_NEAR(bake.charts.lumelSize, 0.5f, 1e-3) << "the finest lumels on the model";
}

TEST(Textures, AMissingSkinIsTheModelsNamesake) {
    ScratchFolder dir;
    writePng(dir.file("figure.png"), 4, 4, 250, 10, 10);
    writeText(dir.file("figure.mtl"), "newmtl quad\nKd 1 1 1\nmap_Kd skin_that_is_not_there.png\n");
    writeText(dir.file("figure.obj"), objQuad(1, "figure.mtl"));
    BakeLog log(nullptr, false);
    const PreparedModel m = prepareModel(dir.file("figure.obj"), {}, log);
    ASSERT_EQ(log.notes().size(), 1u);
    EXPECT_EQ(log.notes()[0], "figure.obj: texture 'skin_that_is_not_there.png' not found: "
                              "'figure.png', named as the model, used instead");
    const MeshMaterial& quad = m.scene.materials[m.scene.triangles[0].material];
    EXPECT_GT(quad.albedo.x, 5 * quad.albedo.y) << "red, from figure.png";
}

// Debian's light-grey keyboard, whose keys are boxes wound inside out: lit, not black, from
// above and from the start position.
TEST(Orientation, ALightGreyKeyboardBakesLight) {
    const std::string keyboard = "/usr/share/assimp/models/X3D/ComputerKeyboard.x3d";
    if (!std::filesystem::exists(keyboard))
        GTEST_SKIP() << "assimp-testmodels is not installed (scripts/setup test)";
    ImportBakeOptions options;
    options.light.skyRays = 8;
    options.lightmapScale = 1; // the light itself, not its tone curve
    BakeLog log(nullptr, false);
    const ImportedBake bake = bakeImported(keyboard, options, log);
    float sum = 0;
    int seen = 0;
    for (std::size_t t = 0; t < bake.model.scene.triangles.size(); ++t) {
        const MeshTriangle& tri = bake.model.scene.triangles[t];
        const Vec3 side = drawnSide(tri);
        if (tri.material != bake.model.placement.ground && (side.y > 0.5f || side.x < -0.5f)) {
            sum += lightAt(bake, t, 1.0f / 3, 1.0f / 3);
            ++seen;
        }
    }
    ASSERT_GT(seen, 10);
    EXPECT_GT(sum / seen, 150) << "the lit faces' mean light";
}

// Progress names each pass of bounced light.
TEST(Progress, BouncesAreCounted) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    BakeLog log(nullptr, false);
    ImportBakeOptions options;
    const PreparedModel m = prepareModel(dir.file("box.obj"), options.import, log);
    LightOptions light;
    light.skyRays = 4;
    light.bounces = 2;
    std::vector<std::string> stages;
    BakeContext context;
    context.onProgress = [&](const char* stage, double) {
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
    };
    bakeLightmap(m.scene, layoutCharts(layoutShapes(m.scene, m.placement), {}), light, context);
    for (const char* pass : {"bounce 1 of 2", "bounce 2 of 2"})
        EXPECT_NE(std::find(stages.begin(), stages.end(), pass), stages.end()) << pass;
    EXPECT_EQ(std::find(stages.begin(), stages.end(), std::string("bounce")), stages.end());
}

} // namespace
