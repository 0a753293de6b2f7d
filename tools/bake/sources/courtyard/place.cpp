#include "tools/bake/sources/courtyard/place.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/model/sky.h"
#include "tools/bake/sources/courtyard/seams.h"
#include "tools/bake/sources/courtyard/walls.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const Vec3 up{0, 1, 0};
const Vec3 alongX{1, 0, 0}, alongZ{0, 0, 1};

// Sizes in world units; the eye is 40 above the ground.
constexpr float groundHalf = 800, groundTexWorld = 192;
constexpr float bankWidth = 60, bankHeight = 50;
constexpr int groundTiles = 4;
constexpr float yardHalf = 480, yardWallThickness = 16, yardWallHeight = 110;

// The hall: a gabled house whose roof reaches out over a pillared porch at front and back.
constexpr float hallFront = 120, hallBack = 360, hallHalfWidth = 200, hallWall = 12;
constexpr float eavesFront = 50, eavesBack = 430, eavesHeight = 80, roofOverhang = 20;
constexpr float roofSlabThickness = 8, roofTexWorld = 96;
const float roofPitch = 35.0f * 3.14159265f / 180.0f;
const float ridgeX = (eavesFront + eavesBack) / 2;

// Height of the roof's underside above the ground at x.
float underRoof(float x) {
    float run = x < ridgeX ? x - eavesFront : eavesBack - x;
    return eavesHeight + run * std::tan(roofPitch);
}

void addGround(Place& scene, Vec3 at) {
    // s along +z and t along +x make the normal point up.
    Face ground = planeFace(at + Vec3{-groundHalf, 0, -groundHalf}, alongZ, alongX, groundTexture);
    // In tiles, so that rays near one part of the ground do not test all of it.
    const float tile = 2 * groundHalf / groundTiles;
    for (int i = 0; i < groundTiles; ++i)
        for (int j = 0; j < groundTiles; ++j)
            addRect(ground, i * tile, j * tile, (i + 1) * tile, (j + 1) * tile);
    ground.texWorldS = ground.texWorldT = groundTexWorld;
    finishFace(ground);
    scene.faces.push_back(ground);
}

// A bank rising round the edge of the ground, so that no view from the ground looks past the
// end of the world below the horizon. Four sloped sides that meet on the diagonals.
void addBank(Place& scene, Vec3 centre, float in) {
    const float slope = std::hypot(bankWidth, bankHeight);
    const Vec3 rise = normalize({bankWidth, bankHeight, 0}); // up the bank toward +x
    // The +x side; the others are the same side turned by quarter turns about the y axis.
    for (int quarter = 0; quarter < 4; ++quarter) {
        auto turn = [quarter](Vec3 v) {
            for (int k = 0; k < quarter; ++k)
                v = {-v.z, v.y, v.x};
            return v;
        };
        Vec3 t = turn(rise), s = turn({0, 0, 1}); // s x t points up and inward
        Face bank = planeFace(centre + turn({in, 0, -in}), s, t, groundTexture);
        // A trapezoid, in pieces along its length for the same reason as the ground's tiles.
        const int pieces = static_cast<int>(std::ceil(2 * in / (2 * groundHalf / groundTiles)));
        for (int k = 0; k < pieces; ++k) {
            float i0 = 2 * in * k / pieces, i1 = 2 * in * (k + 1) / pieces;
            float o0 = -bankWidth + (2 * in + 2 * bankWidth) * k / pieces;
            float o1 = -bankWidth + (2 * in + 2 * bankWidth) * (k + 1) / pieces;
            addPolygon(bank, {{i0, 0}, {i1, 0}, {o1, slope}, {o0, slope}});
        }
        bank.texWorldS = bank.texWorldT = groundTexWorld;
        finishFace(bank);
        scene.faces.push_back(bank);
    }
}

void addYard(Place& scene, Vec3 at) {
    const float h = yardWallHeight, th = yardWallThickness, in = yardHalf, out = yardHalf + th;
    const float span = 2 * out, inner = 2 * in;
    std::vector<Opening> gate{{in - 48, in + 48, 0, 88}};
    std::vector<Opening> windows;
    for (float a : {160.0f, 320.0f, span - 320, span - 160})
        windows.push_back({a - 20, a + 20, 46, 84});
    // North and south walls run the full width; east and west walls sit between them.
    WallPlan north{at + Vec3{out, 0, in}, -alongX, span, th, {{0, h}}, {{0, h}}, windows};
    WallPlan south{at + Vec3{-out, 0, -in}, alongX, span, th, {{0, h}}, {{0, h}}, windows};
    WallPlan west{at + Vec3{-in, 0, in}, -alongZ, inner, th, {{0, h}}, {{0, h}}, gate};
    WallPlan east{at + Vec3{in, 0, -in}, alongZ, inner, th, {{0, h}}, {{0, h}}, gate};
    west.startEnd = west.endEnd = east.startEnd = east.endEnd = false;
    // The ends of the inner sides of the north and south walls are behind the east and west walls.
    for (WallPlan* w : {&north, &south})
        w->frontCover[0] = w->frontCover[1] = th;
    for (const WallPlan* w : {&north, &south, &west, &east})
        addWall(scene.faces, *w);

    // A free-standing ruined wall with a window, on the left of the way in.
    WallPlan ruin{at + Vec3{-330, 0, -238}, alongX, 180, 12, {{0, 70}}, {{0, 70}},
                  {{70, 110, 30, 56}}};
    addWall(scene.faces, ruin);
}

void addHallWalls(Place& scene, Vec3 at) {
    const float depth = hallBack - hallFront, width = 2 * hallHalfWidth, th = hallWall;
    std::vector<Opening> facade{{40, 80, 42, 84}, {160, 240, 0, 90}, {320, 360, 42, 84}};
    WallPlan front{
        at + Vec3{hallFront, 0, -hallHalfWidth}, alongZ, width, th, {{0, underRoof(hallFront)}},
        {{0, underRoof(hallFront + th)}},        facade};
    WallPlan back{
        at + Vec3{hallBack, 0, hallHalfWidth}, -alongZ, width, th, {{0, underRoof(hallBack)}},
        {{0, underRoof(hallBack - th)}},       facade};
    front.topFace = back.topFace = false;
    // The inner sides' ends are behind the gable walls.
    front.backCover[0] = front.backCover[1] = back.backCover[0] = back.backCover[1] = th;
    addWall(scene.faces, front);
    addWall(scene.faces, back);

    // Gable walls between front and back walls, their tops under the roof.
    const float inner = depth - 2 * th, x0 = hallFront + th, x1 = hallBack - th;
    std::vector<ProfilePoint> gableUp{
        {0, underRoof(x0)}, {ridgeX - x0, underRoof(ridgeX)}, {inner, underRoof(x1)}};
    std::vector<Opening> gableWindow{{inner / 2 - 20, inner / 2 + 20, 46, 84}};
    WallPlan right{
        at + Vec3{x0, 0, hallHalfWidth}, alongX, inner, th, gableUp, gableUp, gableWindow};
    WallPlan left{
        at + Vec3{x1, 0, -hallHalfWidth}, -alongX, inner, th, gableUp, gableUp, gableWindow};
    right.startEnd = right.endEnd = left.startEnd = left.endEnd = false;
    right.topFace = left.topFace = false;
    addWall(scene.faces, right);
    addWall(scene.faces, left);
}

void addPillars(Place& scene, Vec3 at) {
    constexpr float side = 16;
    for (float z : {-180.0f, -100.0f, 100.0f, 180.0f}) {
        // Porch pillars in front (facing -x) and behind (facing +x) the hall.
        float xf = eavesFront + 10 - side / 2;
        WallPlan front{at + Vec3{xf, 0, z - side / 2}, alongZ, side, side, {{0, underRoof(xf)}},
                       {{0, underRoof(xf + side)}},    {}};
        float xb = eavesBack - 10 + side / 2;
        WallPlan back{at + Vec3{xb, 0, z + side / 2}, -alongZ, side, side, {{0, underRoof(xb)}},
                      {{0, underRoof(xb - side)}},    {}};
        front.topFace = back.topFace = false;
        addWall(scene.faces, front);
        addWall(scene.faces, back);
    }
}

void pushRoof(Place& scene, Face face) {
    face.texWorldS = face.texWorldT = roofTexWorld;
    finishFace(face);
    scene.faces.push_back(face);
}

void addRoof(Place& scene, Vec3 at) {
    const float c = std::cos(roofPitch), s = std::sin(roofPitch);
    const float slope = (ridgeX - eavesFront) / c; // length of one slope
    const float half = hallHalfWidth + roofOverhang, w = 2 * half, t = roofSlabThickness;
    const Vec3 upFront{c, s, 0}, upBack{-c, s, 0}; // up the slope

    Face frontTop =
        planeFace(at + Vec3{eavesFront, eavesHeight + t, -half}, alongZ, upFront, roofTexture);
    addRect(frontTop, 0, 0, w, slope);
    Face backTop =
        planeFace(at + Vec3{eavesBack, eavesHeight + t, half}, -alongZ, upBack, roofTexture);
    addRect(backTop, 0, 0, w, slope);
    Face frontUnder =
        planeFace(at + Vec3{eavesFront, eavesHeight, half}, -alongZ, upFront, roofTexture);
    addRect(frontUnder, 0, 0, w, slope);
    Face backUnder =
        planeFace(at + Vec3{eavesBack, eavesHeight, -half}, alongZ, upBack, roofTexture);
    addRect(backUnder, 0, 0, w, slope);
    Face frontEdge = planeFace(at + Vec3{eavesFront, eavesHeight, -half}, alongZ, up, roofTexture);
    addRect(frontEdge, 0, 0, w, t);
    Face backEdge = planeFace(at + Vec3{eavesBack, eavesHeight, half}, -alongZ, up, roofTexture);
    addRect(backEdge, 0, 0, w, t);

    // The gable ends of the slab: a chevron in two convex halves.
    const float run = ridgeX - eavesFront, rise = underRoof(ridgeX) - eavesHeight;
    const float e = eavesHeight;
    Face rightEnd = planeFace(at + Vec3{eavesFront, 0, half}, alongX, up, roofTexture);
    addPolygon(rightEnd, {{0, e}, {run, e + rise}, {run, e + rise + t}, {0, e + t}});
    addPolygon(rightEnd, {{run, e + rise}, {2 * run, e}, {2 * run, e + t}, {run, e + rise + t}});
    Face leftEnd = planeFace(at + Vec3{eavesBack, 0, -half}, -alongX, up, roofTexture);
    addPolygon(leftEnd, {{0, e}, {run, e + rise}, {run, e + rise + t}, {0, e + t}});
    addPolygon(leftEnd, {{run, e + rise}, {2 * run, e}, {2 * run, e + t}, {run, e + rise + t}});

    for (Face* f :
         {&frontTop, &backTop, &frontUnder, &backUnder, &frontEdge, &backEdge, &rightEnd, &leftEnd})
        pushRoof(scene, *f);
}

void addPlace(Place& scene, Vec3 at) {
    // Faces are grouped by base texture later; the order here only fixes chart order.
    addGround(scene, at);
    addYard(scene, at);
    addHallWalls(scene, at);
    addPillars(scene, at);
    addRoof(scene, at);

    // A lamp inside the hall and one hanging in the front porch, both warm.
    scene.lights.push_back(lamp(at + Vec3{ridgeX, 100, 0}, {1.0f, 0.78f, 0.52f}, 9000, 330));
    scene.lights.push_back(lamp(at + Vec3{eavesFront + 42, 64, 0}, {1.0f, 0.82f, 0.6f}, 700, 200));
}

} // namespace

Place buildPlace(int scale, const BakeContext& context) {
    // The copies in blocks on all threads, joined in order.
    const float spacing = 2 * groundHalf;
    const std::size_t copies = static_cast<std::size_t>(scale) * scale, block = 64;
    std::vector<Place> places((copies + block - 1) / block);
    parallelFor(places.size(), context, [&](std::size_t b) {
        for (std::size_t k = b * block; k < std::min(copies, (b + 1) * block); ++k) {
            const int i = static_cast<int>(k) / scale, j = static_cast<int>(k) % scale;
            addPlace(places[b], {i * spacing, 0, j * spacing});
        }
    });
    Place scene;
    for (Place& place : places) {
        std::move(place.faces.begin(), place.faces.end(), std::back_inserter(scene.faces));
        scene.lights.insert(scene.lights.end(), place.lights.begin(), place.lights.end());
        place = {};
    }
    // The sun: a strong, distant point light behind the start position, high on the left.
    const float mid = (scale - 1) * spacing / 2;
    addBank(scene, {mid, 0, mid}, scale * groundHalf);
    Vec3 sun{mid - 2600, 2400, mid - 1500};
    float distance = length(sun - Vec3{mid, 0, mid});
    scene.lights.push_back(
        lamp(sun, sunColor, sunStrength * distance * distance, 3 * distance * scale));
    closeSeams(scene.faces, context);
    return scene;
}
