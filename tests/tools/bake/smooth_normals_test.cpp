// The normals made for meshes without them: Assimp's where its step is right, the faces' own
// where it gave a shared vertex one face's normal.
#include "tools/bake/sources/import/smooth_normals.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

constexpr float angle = 40;

// A sphere of `segments` x `segments / 2` steps round the origin and a box beside it, in
// triangles, as text of the format `kind` ("obj": every triangle's corners its own vertices;
// "off": shared vertices).
std::string sphereAndBox(const std::string& kind, int segments) {
    std::ostringstream vertices, faces;
    int count = 0;
    const int rings = segments / 2;
    auto at = [&](int ring, int step) {
        const float theta = 3.14159265f * ring / rings, phi = 6.2831853f * step / segments;
        vertices << (kind == "obj" ? "v " : "") << std::sin(theta) * std::cos(phi) << " "
                 << std::cos(theta) << " " << std::sin(theta) * std::sin(phi) << "\n";
    };
    for (int ring = 0; ring <= rings; ++ring)
        for (int step = 0; step < segments; ++step)
            at(ring, step);
    const int sphere = (rings + 1) * segments;
    for (int i = 0; i < 8; ++i)
        vertices << (kind == "obj" ? "v " : "") << 3 + (i & 1) << " " << (i >> 1 & 1) << " "
                 << (i >> 2 & 1) << "\n";
    auto face = [&](std::initializer_list<int> corners) {
        faces << (kind == "obj" ? "f" : std::to_string(corners.size()));
        for (int c : corners)
            faces << " " << c + (kind == "obj" ? 1 : 0);
        faces << "\n";
        ++count;
    };
    // Triangles: a polygon's triangles would share their corners. None at the poles with two
    // corners there.
    for (int ring = 0; ring < rings; ++ring)
        for (int step = 0; step < segments; ++step) {
            const int a = ring * segments + step, b = ring * segments + (step + 1) % segments;
            if (ring < rings - 1)
                face({a, a + segments, b + segments});
            if (ring > 0)
                face({a, b + segments, b});
        }
    const int box[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : box) {
        face({sphere + f[0], sphere + f[1], sphere + f[2]});
        face({sphere + f[0], sphere + f[2], sphere + f[3]});
    }
    if (kind == "obj")
        return vertices.str() + faces.str();
    return "OFF\n" + std::to_string(sphere + 8) + " " + std::to_string(count) + " 0\n" +
           vertices.str() + faces.str();
}

const aiMesh& readMesh(Assimp::Importer& importer, const std::string& text, const char* kind,
                       unsigned steps) {
    importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, angle);
    const aiScene* scene =
        importer.ReadFileFromMemory(text.data(), text.size(), aiProcess_Triangulate | steps, kind);
    EXPECT_TRUE(scene && scene->mNumMeshes == 1) << importer.GetErrorString();
    return *scene->mMeshes[0];
}

aiVector3D faceNormal(const aiMesh& mesh, unsigned f) {
    const unsigned* i = mesh.mFaces[f].mIndices;
    const aiVector3D* v = mesh.mVertices;
    return ((v[i[1]] - v[i[0]]) ^ (v[i[2]] - v[i[0]])).Normalize();
}

TEST(SmoothNormals, AssimpsOnMeshesOfSeparateCorners) {
    const std::string text = sphereAndBox("obj", 16);
    Assimp::Importer theirs, ours;
    const aiMesh& smoothed = readMesh(theirs, text, "obj", aiProcess_GenSmoothNormals);
    const aiMesh& plain = readMesh(ours, text, "obj", 0);
    ASSERT_EQ(plain.mNormals, nullptr);
    const std::vector<aiVector3D> made = smoothNormals(plain, angle);
    ASSERT_EQ(smoothed.mNumFaces, plain.mNumFaces);
    ASSERT_EQ(made.size(), 3u * plain.mNumFaces);
    int smooth = 0;
    for (unsigned f = 0; f < plain.mNumFaces; ++f)
        for (unsigned k = 0; k < 3; ++k) {
            const aiVector3D& expected = smoothed.mNormals[smoothed.mFaces[f].mIndices[k]];
            EXPECT_LT((made[3 * f + k] - expected).Length(), 1e-5f)
                << "face " << f << " corner " << k;
            smooth += made[3 * f + k] * faceNormal(plain, f) < 0.9999f;
        }
    EXPECT_GT(smooth, 600) << "the sphere's corners are smoothed";
}

TEST(SmoothNormals, SharedVerticesHaveEachOfTheirFacesNormals) {
    const std::string text = sphereAndBox("off", 32);
    Assimp::Importer importer;
    const aiMesh& mesh = readMesh(importer, text, "off", 0);
    const std::vector<aiVector3D> made = smoothNormals(mesh, angle);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        for (unsigned k = 0; k < 3; ++k) {
            SCOPED_TRACE("face " + std::to_string(f) + " corner " + std::to_string(k));
            const aiVector3D p = mesh.mVertices[mesh.mFaces[f].mIndices[k]];
            const aiVector3D& n = made[3 * f + k];
            if (p.x > 2) // the box: its faces' own normals, none of a face beside
                EXPECT_GT(n * faceNormal(mesh, f), 0.9999f);
            else // the sphere: the mean of the faces round the vertex, near the true normal (the
                 // format turns the faces inward)
                EXPECT_GT(std::abs(n * aiVector3D(p).Normalize()),
                          std::cos(2.0f * 3.14159265f / 180));
        }
}

TEST(SmoothNormals, ManyFacesAtOnePointKeepTheirOwnNormals) {
    // A cone of 300 faces, each of its own corners: its tip is too crowded to smooth.
    constexpr unsigned faces = 300;
    aiMesh mesh;
    mesh.mNumVertices = 3 * faces;
    mesh.mVertices = new aiVector3D[mesh.mNumVertices];
    mesh.mNumFaces = faces;
    mesh.mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f) {
        const float a = 6.2831853f * f / faces, b = 6.2831853f * (f + 1) / faces;
        mesh.mVertices[3 * f] = aiVector3D(0, 1, 0);
        mesh.mVertices[3 * f + 1] = aiVector3D(std::cos(b), 0, std::sin(b));
        mesh.mVertices[3 * f + 2] = aiVector3D(std::cos(a), 0, std::sin(a));
        mesh.mFaces[f].mNumIndices = 3;
        mesh.mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
    }
    const std::vector<aiVector3D> made = smoothNormals(mesh, angle);
    for (unsigned f = 0; f < faces; ++f) {
        const aiVector3D own = faceNormal(mesh, f);
        EXPECT_GT(made[3 * f] * own, 0.9999f) << "the tip";
        EXPECT_LT(made[3 * f + 1] * own, 0.99999f) << "the rim is smoothed";
        EXPECT_GT(made[3 * f + 1] * own, 0.999f);
    }
}

} // namespace
