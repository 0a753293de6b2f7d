// Importing model files: triangles, sides, size and place, materials to base textures.
#include "tools/bake/sources/import/import_files.h"
#include "tools/bake/sources/import/model_import.h"
#include "tools/bake/sources/import/two_sided.h"

#include "test_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Each call gives a fresh log that prints to no stream, so the notes a test counts are those of
// its own case. The tests read them back with notes().
BakeLog quietLog() {
    return BakeLog(nullptr, false);
}

// The edges are crossed in the order second, first, so the result points at whoever sees the
// corners run clockwise. For (0,0,0), (1,0,0), (0,0,1) it is (0,0,1) x (1,0,0) = (0,1,0), which is
// up. The triangle must have an area, or there is no direction to normalize.
Vec3 clockwiseNormal(const MeshTriangle& t) {
    return normalize(cross(t.p[2] - t.p[0], t.p[1] - t.p[0]));
}

Vec3 centroid(const MeshTriangle& t) {
    return (t.p[0] + t.p[1] + t.p[2]) * (1.0f / 3);
}

// Counts triangles, not materials. Materials are matched by name, so several of the same name are
// counted together, and every triangle's material must be a valid index.
int countMaterial(const Model& scene, const std::string& name) {
    return static_cast<int>(
        std::count_if(scene.triangles.begin(), scene.triangles.end(), [&](const MeshTriangle& t) {
            return scene.materials[t.material].name == name;
        }));
}

TEST(Import, BoxIsClockwiseFromOutsideWithMadeNormalsAndNoBackSides) {
    ScratchFolder dir;
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 2, 3}}}));
    ModelFile file(dir.file("box.obj"));
    ModelGeometry g = file.geometry(UpAxis::file);
    // Six faces of two triangles each.
    ASSERT_EQ(g.scene.triangles.size(), 12u);
    // Called before the loop on purpose: added back sides would point inward and fail the checks
    // below.
    EXPECT_EQ(addBackSides(g.scene), 0u) << "a closed box is seen from outside only";
    const Vec3 middle{0.5f, 1, 1.5f};
    for (const MeshTriangle& t : g.scene.triangles) {
        const Vec3 out = normalize(centroid(t) - middle);
        // A triangle's centroid lies off the middle of its face, so the two directions differ even
        // when all is right. They differ most on the x faces: the centroid is (0.5, 1/3, 0.5) from
        // the middle, apart from signs, which gives 0.5 / 0.78 = 0.64. A triangle wound the wrong
        // way gives the negative, so 0.3 parts the two clearly.
        EXPECT_GT(dot(clockwiseNormal(t), out), 0.3f) << "the drawn side faces outward";
        // Normals averaged over the three faces that meet at a box corner would give about 0.58
        // here, so the bound rejects smoothing across the edges.
        for (const Vec3& n : t.n)
            EXPECT_GT(dot(n, clockwiseNormal(t)), 0.99f) << "flat faces: normals of the face";
    }
}

TEST(Import, OpenAndTwoSidedSurfacesGetBackSidesOfTheirOwn) {
    ScratchFolder dir;
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    struct Case {
        const char* file;
        std::string text;
        bool openShown; // doubled because the piece is open
    } cases[] = {
        {"single.gltf", gltfQuad(false, grey), true},
        {"double.gltf", gltfQuad(true, grey), true},
        {"plane.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 4 3 2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeText(dir.file(c.file), c.text);
        ModelFile file(dir.file(c.file));
        ModelGeometry g = file.geometry(UpAxis::file);
        ASSERT_EQ(g.scene.triangles.size(), 2u);
        // Checked before the back sides are added. The face 1 4 3 2 in plane.obj runs
        // counter-clockwise seen from above, and after import the same side must be the clockwise
        // one.
        EXPECT_TRUE(clockwiseNormal(g.scene.triangles[0]).y > 0.99f) << "faces up as written";
        EXPECT_EQ(addBackSides(g.scene), 2u);
        ASSERT_EQ(g.scene.triangles.size(), 4u);
        // Back sides are appended, so the originals keep indices 0 and 1 and the new ones are 2
        // and 3.
        for (int k = 2; k < 4; ++k) {
            EXPECT_LT(clockwiseNormal(g.scene.triangles[k]).y, -0.99f) << "the back faces down";
            // The corner normals must be turned along with the winding; a back side that kept the
            // front's normals would be lit from the wrong side.
            for (const Vec3& n : g.scene.triangles[k].n)
                EXPECT_LT(n.y, -0.99f);
        }
    }
    // The file's flag alone doubles a closed body's sides.
    writeText(dir.file("box.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}));
    ModelFile file(dir.file("box.obj"));
    ModelGeometry g = file.geometry(UpAxis::file);
    // Set by hand because the box is closed and would otherwise get no back sides, as the test
    // above shows. The twelve triangles share this material, so all of them are doubled.
    g.scene.materials[g.scene.triangles[0].material].twoSided = true;
    EXPECT_EQ(addBackSides(g.scene), 12u);
    writeText(dir.file("flag.gltf"), gltfQuad(true, grey));
    // The other half of the rule: the flag written in the file must reach the material. No back
    // sides are added here, so nothing else can have set it.
    EXPECT_TRUE(
        ModelFile(dir.file("flag.gltf")).geometry(UpAxis::file).scene.materials[0].twoSided);
}

TEST(Import, OpenPiecesAreFoundPerConnectedPiece) {
    ScratchFolder dir;
    // A closed box and, apart from it, an open sheet: only the sheet is open.
    writeText(dir.file("two.obj"), objBoxes({{{0, 0, 0}, {1, 1, 1}}}) +
                                       "v 5 0 0\nv 6 0 0\nv 6 0 1\nv 5 0 1\nf 9 12 11 10\n");
    ModelGeometry g = ModelFile(dir.file("two.obj")).geometry(UpAxis::file);
    // Twelve of the box and two of the sheet. The sheet's face counts its corners from 9 because
    // OBJ indices run on through the file and the box has used 1 to 8.
    ASSERT_EQ(g.scene.triangles.size(), 14u);
    // The answer is one flag per triangle, in the order of the triangles, though openness is
    // decided for a whole connected piece.
    const std::vector<bool> open = openPieces(g.scene.triangles);
    // The box ends at x = 1 and the sheet starts at x = 5, so x > 4 tells which piece a triangle
    // belongs to without relying on their order.
    for (std::size_t t = 0; t < open.size(); ++t)
        EXPECT_EQ(open[t], centroid(g.scene.triangles[t]).x > 4) << t;
}

TEST(Import, UpAxisZTurnsZToY) {
    ScratchFolder dir;
    writeText(dir.file("tall.obj"), objBoxes({{{0, 0, 0}, {1, 1, 5}}}));
    // The box is 1 x 1 x 5 and is read twice, with only the up axis changed. With y up its height
    // stays 1.
    const Box y = boundingBox(ModelFile(dir.file("tall.obj")).geometry(UpAxis::y).scene.triangles);
    const Box z = boundingBox(ModelFile(dir.file("tall.obj")).geometry(UpAxis::z).scene.triangles);
    EXPECT_FLOAT_EQ(y.size().y, 1);
    EXPECT_FLOAT_EQ(z.size().y, 5);
    // The old height has to end up as depth: an import that only stretched y, or copied z into it,
    // would still measure 5 here.
    EXPECT_FLOAT_EQ(z.size().z, 1);
}

// Real files stand as their makers meant them: a person upright, a spider on its legs.
TEST(Import, RealModelsStandUpright) {
    // These models come from an installed package, not from the repository, so the test skips
    // itself where they are absent instead of failing.
    const std::string models = "/usr/share/assimp/models/";
    if (!std::filesystem::exists(models))
        GTEST_SKIP() << "assimp-testmodels is not installed (scripts/setup test)";
    struct Case {
        const char* file;
        bool tall; // upright: far taller than wide and deep; otherwise far flatter
    } cases[] = {
        {"BLEND/HUMAN.blend", true}, // Blender's z up
        {"OBJ/spider.obj", false},
        {"FBX/spider.fbx", false}, // FBX's own up axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Vec3 size =
            boundingBox(ModelFile(models + c.file).geometry(UpAxis::file).scene.triangles).size();
        // Height is held against the larger horizontal side for tall models and the smaller one
        // for flat models. Each is the stricter choice, so a model lying on its side fails
        // whichever way it fell.
        if (c.tall)
            EXPECT_GT(size.y, 2 * std::max(size.x, size.z));
        else
            EXPECT_LT(size.y, 0.75f * std::min(size.x, size.z));
    }
}

TEST(Import, ColladaDeclaredUnitAndItsLight) {
    ScratchFolder dir;
    writeText(dir.file("lamp.dae"), colladaBoxWithLight(200, 0.01f)); // 200 cm
    ModelGeometry g = ModelFile(dir.file("lamp.dae")).geometry(UpAxis::file);
    // 200 units of 0.01 m each make 2 m. Without the declared unit the height would come out as
    // 200.
    EXPECT_NEAR(boundingBox(g.scene.triangles).size().y, 2, 1e-3) << "metres";
    ASSERT_EQ(g.scene.lights.size(), 1u);
    EXPECT_EQ(g.scene.lights[0].kind, MeshLightKind::point);
    // The light must go through the same unit conversion as the triangles, or it would hang far
    // outside the scaled box.
    EXPECT_NEAR(g.scene.lights[0].position.y, 6, 1e-3);
    // Only the order of red and blue is compared, not the strength. It catches swapped channels
    // and a colour lost to grey.
    EXPECT_GT(g.scene.lights[0].color.x, g.scene.lights[0].color.z);
}

TEST(Place, RealSizeStandingOnTheGroundFramedFromTheStart) {
    ScratchFolder dir;
    struct Case {
        float height, width; // metres
    } cases[] = {{1.7f, 0.5f}, {3, 12}, {30, 8}, {60, 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // The box starts at (-3, 7, 2), away from the origin and above the ground, so the checks
        // below hold only if the model is really moved.
        writeText(dir.file("b.obj"),
                  objBoxes({{{-3, 7, 2}, {-3 + c.width, 7 + c.height, 2 + c.width}}}));
        ModelGeometry g = ModelFile(dir.file("b.obj")).geometry(UpAxis::file);
        BakeLog log = quietLog();
        placeModel(g, {}, "b.obj", log);
        // These sizes are all plausible, so the model keeps its size and there is nothing to tell
        // the user.
        EXPECT_EQ(log.notes().size(), 0u);
        // The ground's are the last materials: the model is the rest.
        std::vector<MeshTriangle> model;
        // The sources run parallel to the materials, so a triangle's material index also finds its
        // source entry. The ground must be left out here, because it would swamp the bounding box.
        for (const MeshTriangle& t : g.scene.triangles)
            if (!g.sources[t.material].ground)
                model.push_back(t);
        const Box box = boundingBox(model);
        // A metre is 40 / 1.7, about 23.5 viewer units: 1.7 m becomes 40 units and 3 m about 70.6.
        // The tolerance grows with the height because rounding errors do too.
        EXPECT_NEAR(box.size().y, c.height * 40 / 1.7f, 1e-2 * c.height);
        EXPECT_NEAR(box.lo.y, 0, 1e-3);
        // The two sides cancel out when the model is centred on z = 0.
        EXPECT_NEAR(box.lo.z + box.hi.z, 0, 1e-2);
        EXPECT_TRUE(framedFromStart(box));
        // Not farther than needed: from a fifth nearer it no longer fits.
        Box nearer = box;
        // A fifth of the gap between the eye and the model's nearest side. With a gap of 100 the
        // box moves 20 closer, and both x bounds move together so that its size stays the same.
        const float step = (box.lo.x - startEyeX) * 0.2f;
        nearer.lo.x -= step;
        nearer.hi.x -= step;
        EXPECT_FALSE(framedFromStart(nearer));
        // The ground: two triangles at y = 0 under the start position and the model, and
        // eight around them reaching the far plane all round.
        EXPECT_EQ(countMaterial(g.scene, "ground"), 2 + 8);
        for (const MeshTriangle& t : g.scene.triangles)
            if (g.sources[t.material].ground) {
                // Faces drawn on one side only would vanish if wound the other way, so each ground
                // triangle is checked, not just the total.
                EXPECT_GT(clockwiseNormal(t).y, 0.99f) << "the ground is seen from above";
            }
        // This box covers model and ground together. A lowest y of exactly 0 therefore says that
        // neither reaches below the ground plane.
        const Box ground = boundingBox(g.scene.triangles);
        // The reach is measured from the start position, which is startEyeX along x and 0 along z.
        EXPECT_LE(ground.lo.x, startEyeX - viewDistance);
        EXPECT_GE(ground.hi.x, startEyeX + viewDistance);
        EXPECT_LE(ground.lo.z, -viewDistance);
        EXPECT_GE(ground.hi.z, viewDistance);
        EXPECT_FLOAT_EQ(ground.lo.y, 0);
    }
}

TEST(Place, ImplausibleSizesAreMadeWalkableAndSaid) {
    ScratchFolder dir;
    struct Case {
        // A sizeOption of 0 means that no size was asked for. An expectMetres of 0 means that no
        // exact size is expected, only an upper bound.
        float size, sizeOption, expectMetres;
        bool said;
    } cases[] = {
        {0.01f, 0, walkableMetres, true}, // a model in the wrong unit
        {50000, 0, 0, true},              // 50 km: held to what the view shows
        {0.01f, 4, 4, false},             // --size says how large
        {2, 25, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The x side is twice as long as the others, so it is the longest side, the one the size
        // checks below measure.
        writeText(dir.file("b.obj"), objBoxes({{{0, 0, 0}, {c.size, c.size / 2, c.size / 2}}}));
        ModelGeometry g = ModelFile(dir.file("b.obj")).geometry(UpAxis::file);
        BakeLog log = quietLog();
        PlaceOptions options;
        options.sizeMetres = c.sizeOption;
        // Without the ground the bounding box further down is the model's alone and needs no
        // filtering.
        options.ground = false;
        placeModel(g, options, "b.obj", log);
        EXPECT_EQ(countMaterial(g.scene, "ground"), 0) << "--no-ground";
        const Box box = boundingBox(g.scene.triangles);
        // An assertion, not an expectation: the next check reads the first note and must not run
        // when there is none.
        ASSERT_EQ(log.notes().size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_NE(log.notes()[0].find("b.obj: "), std::string::npos) << log.notes()[0];
        }
        if (c.expectMetres > 0) {
            // Placed geometry is in viewer units, so it is turned back into metres first. The
            // tolerance is one per cent: 4 m may be off by 0.04.
            EXPECT_NEAR(box.size().x / viewerUnitsPerMetre, c.expectMetres, 1e-2 * c.expectMetres);
        } else {
            EXPECT_LT(box.size().x, viewDistance);
        }
        // Framing must hold for every case, also where the size was changed, so the distance has
        // to follow from the final size.
        EXPECT_TRUE(framedFromStart(box));
    }
}

TEST(Materials, TexturesColoursAndMissingFiles) {
    ScratchFolder dir;
    writePng(dir.file("brick.png"), 6, 3, 200, 100, 50);
    writeText(dir.file("quad.mtl"), "newmtl quad\nKd 1 1 1\nmap_Kd brick.png\n");
    writeText(dir.file("quad.obj"), objQuad(1, "quad.mtl"));
    // Dereferencing the pointer gives an lvalue, which a plain temporary log would not be. The log
    // lives until the end of this statement, so it outlasts the call.
    PreparedModel m =
        prepareModel(dir.file("quad.obj"), {}, *std::make_unique<BakeLog>(nullptr, false));
    ASSERT_EQ(m.textures.size(), 2u) << "the quad's texture and the ground's";
    const RgbImage& brick = m.textures[0].image;
    // 6 lies halfway between 4 and 8, and 3 halfway between 2 and 4; both ties go up.
    EXPECT_EQ(brick.width, 8) << "the nearest power of two";
    EXPECT_EQ(brick.height, 4);
    // The picture has a single colour, so resampling cannot change it, and any difference comes
    // from the channel order or the colour factor.
    EXPECT_EQ(brick.rgb[0], 200);
    EXPECT_EQ(brick.rgb[1], 100);
    EXPECT_EQ(brick.rgb[2], 50);
    EXPECT_EQ(texturesList(m.textures), "texture-0.tga\ntexture-1.tga\n");
    EXPECT_EQ(m.textures[0].fileName, "texture-0.tga");
    // The quad's triangles come first: ordered by base texture.
    EXPECT_EQ(m.scene.materials[m.scene.triangles.front().material].textureId, 0);
    // The ground's texture comes second, so after sorting its triangles close the list.
    EXPECT_EQ(m.scene.materials[m.scene.triangles.back().material].textureId, 1);

    // Colour factors multiply; a missing file keeps the colour and is said once.
    writeText(dir.file("three.mtl"), "newmtl m0\nKd 1 0 0\nmap_Kd brick.png\n"
                                     "newmtl m1\nKd 0 0 1\nmap_Kd gone.png\n"
                                     "newmtl m2\nKd 0 0 1\nmap_Kd gone.png\n");
    writeText(dir.file("three.obj"),
              objBoxes({{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {3, 1, 1}}, {{4, 0, 0}, {5, 1, 1}}},
                       "three.mtl"));
    BakeLog log(nullptr, false);
    ImportOptions options;
    options.place.ground = false;
    m = prepareModel(dir.file("three.obj"), options, log);
    // Two materials name gone.png, yet one note is expected: missing files are reported per file,
    // not per use.
    ASSERT_EQ(log.notes().size(), 1u);
    EXPECT_NE(log.notes()[0].find("'gone.png' not found"), std::string::npos) << log.notes()[0];
    // One texture is the tinted brick, the other the plain blue that m1 and m2 both fall back to.
    // The ground is switched off, so it adds none.
    ASSERT_EQ(m.textures.size(), 2u) << "the two blue boxes share one texture";
    EXPECT_EQ(m.textures[0].image.rgb[0], 200);
    // The brick's green of 100 times the factor 0 gives 0, while its red of 200 times 1 stays 200.
    EXPECT_EQ(m.textures[0].image.rgb[1], 0);
    EXPECT_EQ(m.textures[1].image.width, colorTextureSize);
    EXPECT_EQ(m.textures[1].image.rgb[2], 255);
    EXPECT_EQ(m.textures[1].image.rgb[0], 0);
    for (const MeshMaterial& mat : m.scene.materials) {
        // Looked up by name, so the check does not depend on the order in which the importer lists
        // the materials.
        if (mat.name == "m1") {
            EXPECT_NEAR(mat.albedo.z, 1, 1e-3);
        }
    }
}

TEST(Materials, LargeTexturesAreMadeSmallerAndSaid) {
    ScratchFolder dir;
    writePng(dir.file("big.png"), 2048, 1500, 10, 20, 30);
    writeText(dir.file("q.mtl"), "newmtl quad\nKd 1 1 1\nmap_Kd big.png\n");
    writeText(dir.file("q.obj"), objQuad(1, "q.mtl"));
    BakeLog log(nullptr, false);
    PreparedModel m = prepareModel(dir.file("q.obj"), {}, log);
    // 2048 is halved to 1024. 1500 also becomes 1024, which is nearer to it than 2048, so the
    // picture's proportions are not kept.
    EXPECT_EQ(m.textures[0].image.width, 1024);
    EXPECT_EQ(m.textures[0].image.height, 1024);
    ASSERT_EQ(log.notes().size(), 1u);
    EXPECT_NE(log.notes()[0].find("2048 x 1500 to 1024 x 1024"), std::string::npos)
        << log.notes()[0];
}

TEST(Materials, TexturePathsFromAnotherMachineAreFoundBesideTheModel) {
    ScratchFolder dir;
    writePng(dir.file("wood.png"), 2, 2, 1, 2, 3);
    // The spellings cover a bare name, absolute Windows and Unix paths, a subfolder with other
    // letter case, and a percent escape, where %6F is the letter o. All must lead to the one
    // wood.png in the model's folder.
    for (const char* reference : {"wood.png", "C:\\Users\\author\\maps\\wood.png", "maps\\WOOD.PNG",
                                  "/home/author/wood.png", "w%6Fod.png"}) {
        SCOPED_TRACE(reference);
        writeText(dir.file("q.mtl"),
                  std::string("newmtl quad\nKd 1 1 1\nmap_Kd ") + reference + "\n");
        writeText(dir.file("q.obj"), objQuad(1, "q.mtl"));
        BakeLog log(nullptr, false);
        PreparedModel m = prepareModel(dir.file("q.obj"), {}, log);
        EXPECT_TRUE(log.notes().empty());
        // A blue of 3 can only come from the picture; the white Kd used as a plain colour would
        // give 255.
        EXPECT_EQ(m.textures[0].image.rgb[2], 3);
    }
}

// Faces of many corners, more triangles in all than the viewer takes: counted as read, the
// file is refused before they are made.
std::string objManyCornered(std::size_t triangles) {
    constexpr std::size_t perFace = 30000; // within Assimp's corners per face
    std::string face = "f";
    // A polygon of n corners splits into n - 2 triangles, hence the two extra corners. The corners
    // cycle through the same three vertices, which keeps the vertex list short, as only the count
    // matters.
    for (std::size_t k = 0; k < perFace + 2; ++k)
        face += k % 3 == 0 ? " 1" : k % 3 == 1 ? " 2" : " 3";
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Rounds up to whole faces: asking for 30001 triangles writes two faces, which make 60000. The
    // result is never below the number asked for.
    for (std::size_t made = 0; made < triangles; made += perFace)
        text += face + "\n";
    return text;
}

TEST(Import, BrokenFilesAreRefusedNamingTheFile) {
    ScratchFolder dir;
    // Kept in a variable of its own because the last case holds only a pointer into it, so it must
    // live as long as the table.
    const std::string tooMany = "more than " + std::to_string(maxImportTriangles) + " triangles";
    struct Case {
        const char* name;
        std::string text;
        // In flat.obj the three corners lie on one line, so the face has no area and the file
        // counts as having no triangles.
        const char* says; // part of the reason
    } cases[] = {
        {"empty.obj", "", ""},
        {"garbage.glb", "glTF\x02\0\0\0garbage that is no binary glTF", ""},
        {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\np 1 2 3\n", ""},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n", ""},
        {"flat.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n", "no triangles"},
        {"nobuffer.gltf", gltfQuad(false, std::array<float, 3>{1, 1, 1}.data(), "missing.bin"), ""},
        {"nothing.xyz", "not a model", ""},
        {"huge.obj", objManyCornered(maxImportTriangles + 1), tooMany.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file(c.name), c.text);
        BakeLog log(nullptr, false);
        try {
            prepareModel(dir.file(c.name), {}, log);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "imported";
        } catch (const ImportError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the path and a colon.
            EXPECT_EQ(what.rfind(dir.file(c.name) + ": ", 0), 0u) << what;
            // The colon and space take two characters, so a size above the path's plus 4 leaves a
            // reason of at least three.
            EXPECT_GT(what.size(), dir.file(c.name).size() + 4) << "a reason";
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    BakeLog log(nullptr, false);
    // This file is never written, so a missing model must end in the same exception type as an
    // unreadable one.
    EXPECT_THROW(prepareModel(dir.file("absent.obj"), {}, log), ImportError);
}

TEST(SceneFolder, RecordsInTextureOrderAndTexturesList) {
    Model scene;
    scene.materials.resize(2);
    // Material and texture numbers are crossed on purpose: sorting by material index instead of
    // texture would leave a different order.
    scene.materials[0].textureId = 1;
    scene.materials[1].textureId = 0;
    for (int k = 0; k < 4; ++k) {
        MeshTriangle t;
        t.material = k % 2;
        // The x of the first corner serves as a label that shows where each triangle went.
        t.p[0] = {float(k), 0, 0};
        scene.triangles.push_back(t);
    }
    sortByTexture(scene);
    // Triangles 1 and 3 use material 1 and so texture 0, which puts them first; 0 and 2 follow.
    // Within a texture the original order is kept.
    EXPECT_EQ(scene.triangles[0].p[0].x, 1);
    EXPECT_EQ(scene.triangles[1].p[0].x, 3);
    EXPECT_EQ(scene.triangles[2].p[0].x, 0);
    // One entry per triangle, in the order after sorting, so the sort has to come before these are
    // made.
    std::vector<std::array<Vec2, 3>> uv(4, {Vec2{0.25f, 0.5f}, Vec2{}, Vec2{}});
    std::vector<ModelTexture> textures(2);
    textures[0] = {"texture-0.tga", {1, 1, {1, 2, 3}}};
    textures[1] = {"texture-1.tga", {1, 1, {4, 5, 6}}};
    // 2 x 2 pixels of three bytes each make 12.
    const RgbImage lightmap{2, 2, std::vector<std::uint8_t>(12)};
    const StartView start{{-100, 40, 0}, 0, -0.125f};
    const std::vector<NamedFile> files =
        importedSceneFiles(scene, uv, textures, lightmap, start, 2);
    std::vector<std::string> names;
    for (const NamedFile& f : files)
        names.push_back(f.name);
    // The order is checked as well as the names, because the checks below pick files by position.
    EXPECT_EQ(names, (std::vector<std::string>{"Vertices.sng", "Normals.sng", "TexCoords.sng",
                                               "TextureId.sng", "TexCoords2.sng", "Texture2Id.sng",
                                               "texture-0.tga", "texture-1.tga", "Textures.txt",
                                               "lightmap.tga", "Scene.txt"}));
    EXPECT_EQ(std::string(files[10].bytes.begin(), files[10].bytes.end()),
              "start -100 40 0 0 -0.125\nwalk on\nlightmap_scale 2\n");
    // No start view, and a lightmap drawn as the standard scene's: no Scene.txt.
    EXPECT_EQ(importedSceneFiles(scene, uv, textures, lightmap, std::nullopt, 1).size(), 10u);
    // Four triangles have 12 vertices, each with three floats of four bytes.
    EXPECT_EQ(files[0].bytes.size(), 12u * 12);
    EXPECT_EQ(files[3].bytes.size(), 12u * 4);
    EXPECT_EQ(files[3].bytes[0], 0);
    // The first two triangles fill vertices 0 to 5, so vertex 6 is the first with texture 1. Its
    // number takes four bytes with the lowest first, so the 1 stands in the first of them.
    EXPECT_EQ(files[3].bytes[6 * 4], 1) << "the second texture's vertices follow the first's";
    float u = 0;
    // Copied out because the file is a plain run of bytes; reading it through a float pointer
    // would break the aliasing rules.
    std::memcpy(&u, files[4].bytes.data(), 4);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(std::string(files[8].bytes.begin(), files[8].bytes.end()),
              "texture-0.tga\ntexture-1.tga\n");
}

TEST(SceneFolder, SwappedInWholeOrNotAtAll) {
    ScratchFolder dir;
    const std::string scene = dir.file("scene");
    const std::vector<NamedFile> first = {{"Vertices.sng", {1, 2, 3}}, {"texture-5.tga", {9}}};
    writeSceneFolder(prepareSceneFolder(scene), first);
    EXPECT_EQ(readText(scene + "/Vertices.sng"), std::string("\1\2\3"));
    writeText(scene + "/Log.txt", "a line\r\n");
    // A second scene replaces the first; the viewer's log stays, the old texture goes.
    writeSceneFolder(prepareSceneFolder(scene), {{"Vertices.sng", {7}}});
    // Read as a whole, so the new single byte must have replaced the old three, not been written
    // over the first of them.
    EXPECT_EQ(readText(scene + "/Vertices.sng"), "\7");
    EXPECT_EQ(readText(scene + "/Log.txt"), "a line\r\n");
    EXPECT_FALSE(std::filesystem::exists(scene + "/texture-5.tga"));
    // A failure on the way leaves the scene as it was and nothing beside it.
    EXPECT_THROW(writeSceneFolder(prepareSceneFolder(scene),
                                  {{"Vertices.sng", {8}}, {"no/such/folder.tga", {1}}}),
                 std::runtime_error);
    // The failing list has a valid Vertices.sng before the entry that cannot be written, so an 8
    // here would mean that files go straight into the live folder.
    EXPECT_EQ(readText(scene + "/Vertices.sng"), "\7");
    int entries = 0;
    // Counts what lies beside the scene folder too. This has to run before the test makes its
    // other entries further down, while the scene is the only one expected.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no half-written folder left";
    // A file of the user's that has the name of one the new scene needs is not replaced.
    writeText(scene + "/texture-0.tga", "mine");
    // The scene last written held only Vertices.sng, so this texture-0.tga cannot be its own. The
    // refusal must also keep the new Vertices.sng out, as the checks below show.
    EXPECT_THROW(writeSceneFolder(prepareSceneFolder(scene),
                                  {{"Vertices.sng", {8}}, {"texture-0.tga", {1}}}),
                 std::runtime_error);
    EXPECT_EQ(readText(scene + "/texture-0.tga"), "mine");
    EXPECT_EQ(readText(scene + "/Vertices.sng"), "\7");
    // A folder that holds something else is not taken.
    const std::string other = dir.file("home");
    std::filesystem::create_directories(other);
    writeText(other + "/letter.txt", "dear");
    // Refused already while preparing, before there is any file to write, so the folder's contents
    // are never touched.
    EXPECT_THROW(prepareSceneFolder(other), std::runtime_error);
    EXPECT_EQ(readText(other + "/letter.txt"), "dear");
    writeText(dir.file("file"), "x");
    // A path that names a file instead of a folder is refused in the same way.
    EXPECT_THROW(prepareSceneFolder(dir.file("file")), std::runtime_error);
}

} // namespace
