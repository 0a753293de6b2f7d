/*
 * Turns a WallPlan into faces: two long sides, the inner surfaces of each opening, the top and the
 * two ends. addWall first has strips cut the wall's length wherever an opening, profile point or
 * cover begins or ends, so that within a strip nothing changes but the linear slope of the top.
 * sidePieces then fills each strip with solid quads between the openings, and push finishes each
 * face and adds it to the list. Lengths are compared with a tolerance of 1e-3 throughout, so
 * rounding makes no sliver faces.
 */
#include "tools/bake/sources/courtyard/walls.h"

#include <algorithm>

// The profile needs at least one point, in increasing order of along; outside its range the
// nearest end height holds. With points (0, 100) and (50, 200), along 25 gives 150.
float profileHeight(const std::vector<ProfilePoint>& profile, float along) {
    if (profile.size() == 1 || along <= profile.front().along)
        return profile.front().height;
    for (std::size_t i = 1; i < profile.size(); ++i) {
        const ProfilePoint &a = profile[i - 1], &b = profile[i];
        // Two points at the same along make a step without dividing by zero: a position at the
        // step has already been answered by the earlier point, and one past it fails this test.
        if (along <= b.along)
            return a.height + (b.height - a.height) * (along - a.along) / (b.along - a.along);
    }
    return profile.back().height;
}

namespace {

const Vec3 up{0, 1, 0};

// A stretch of the wall from a0 to a1. The openings are pointers into the WallPlan, which must
// outlive the strip.
struct Strip {
    float a0, a1;
    std::vector<const Opening*> openings; // covering the strip, by bottom
};

// Cuts the wall at every place where its outline can change. A wall of length 100 with one opening
// from 30 to 50 and no other cuts gives strips 0-30, 30-50 and 50-100.
std::vector<Strip> strips(const WallPlan& wall) {
    std::vector<float> cuts{0, wall.length};
    for (const Opening& o : wall.openings) {
        cuts.push_back(o.from);
        cuts.push_back(o.to);
    }
    for (const ProfilePoint& p : wall.frontTop)
        cuts.push_back(p.along);
    for (const ProfilePoint& p : wall.backTop)
        cuts.push_back(p.along);
    for (float c : {wall.frontCover[0], wall.backCover[0]})
        cuts.push_back(c);
    // End covers are measured back from the wall's end, so they are turned into distances from its
    // start.
    for (float c : {wall.frontCover[1], wall.backCover[1]})
        cuts.push_back(wall.length - c);
    std::sort(cuts.begin(), cuts.end());
    std::vector<Strip> result;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        // Cuts beyond the wall are clamped to it. They, and repeated cuts such as those from zero
        // covers, leave a width of zero or less and are skipped.
        float a0 = std::max(cuts[i - 1], 0.0f), a1 = std::min(cuts[i], wall.length);
        if (a1 - a0 < 1e-3f)
            continue;
        Strip strip{a0, a1, {}};
        // An opening counts only if it spans the whole strip; since its ends are cuts, it cannot
        // cover just a part.
        for (const Opening& o : wall.openings)
            if (o.from <= a0 + 1e-3f && o.to >= a1 - 1e-3f)
                strip.openings.push_back(&o);
        std::sort(strip.openings.begin(), strip.openings.end(),
                  [](const Opening* x, const Opening* y) { return x->bottom < y->bottom; });
        result.push_back(std::move(strip));
    }
    return result;
}

// The solid pieces of one side over a strip, as (a, y) quads counter-clockwise seen from the front.
void sidePieces(const Strip& strip, const std::vector<ProfilePoint>& top,
                std::vector<Polygon2>& out) {
    float h0 = profileHeight(top, strip.a0), h1 = profileHeight(top, strip.a1);
    float y = 0;
    // y is the height filled so far, which relies on the openings being sorted by bottom. Under a
    // level top of 100, an opening from 20 to 60 leaves pieces 0-20 and 60-100.
    for (const Opening* o : strip.openings) {
        if (o->bottom > y + 1e-3f)
            out.push_back(
                {{strip.a0, y}, {strip.a1, y}, {strip.a1, o->bottom}, {strip.a0, o->bottom}});
        // The maximum keeps y from falling back when one opening lies within the height of
        // another.
        y = std::max(y, o->top);
    }
    if (y < std::min(h0, h1) - 1e-3f)
        out.push_back({{strip.a0, y}, {strip.a1, y}, {strip.a1, h1}, {strip.a0, h0}});
}

void push(std::vector<Face>& faces, Face face, float texWorld) {
    face.texWorldS = face.texWorldT = texWorld;
    finishFace(face);
    // A side with no pieces, such as one covered along its full length, adds no face.
    if (!face.polygons.empty())
        faces.push_back(std::move(face));
}

} // namespace

void addWall(std::vector<Face>& faces, const WallPlan& wall) {
    const Vec3 d = wall.direction;
    const Vec3 front = cross(d, up); // outward normal of the front side
    const float L = wall.length, th = wall.thickness;
    const Vec3 backStart = wall.start - front * th;
    std::vector<Strip> parts = strips(wall);

    Face frontFace = planeFace(wall.start, d, up, wall.textureId);
    // The back starts at the wall's far end and runs along -d, so its s axis crossed with up
    // points away from the front.
    Face backFace = planeFace(backStart + d * L, -d, up, wall.textureId);
    // Cover edges are cuts too, so a strip is either wholly covered or wholly clear. With L = 100
    // and cover {20, 0}, strip 0-20 is left out and 20-100 is kept.
    auto uncovered = [&](const Strip& strip, const float cover[2]) {
        return strip.a0 >= cover[0] - 1e-3f && strip.a1 <= L - cover[1] + 1e-3f;
    };
    for (const Strip& strip : parts) {
        std::vector<Polygon2> pieces;
        if (uncovered(strip, wall.frontCover))
            sidePieces(strip, wall.frontTop, pieces);
        for (Polygon2& p : pieces)
            addPolygon(frontFace, p);
        pieces.clear();
        if (uncovered(strip, wall.backCover))
            sidePieces(strip, wall.backTop, pieces);
        // Mirroring alone would reverse the winding, so the corners are reordered as well. With L
        // = 100, a quad over 0-30 becomes one over 70-100, still starting at its lower left.
        for (Polygon2& p : pieces) // mirrored: s runs from the wall's end
            addPolygon(backFace, {{L - p[1].s, p[1].t},
                                  {L - p[0].s, p[0].t},
                                  {L - p[3].s, p[3].t},
                                  {L - p[2].s, p[2].t}});
    }
    push(faces, frontFace, wall.texWorld);
    push(faces, backFace, wall.texWorld);

    for (const Opening& o : wall.openings) {
        // An opening may reach above the wall; its jamb stops at the lower of the two sides. An
        // opening top of 120 in a wall 100 high gives a jamb up to 100.
        float top0 = std::min(
            {o.top, profileHeight(wall.frontTop, o.from), profileHeight(wall.backTop, o.from)});
        float top1 = std::min(
            {o.top, profileHeight(wall.frontTop, o.to), profileHeight(wall.backTop, o.to)});
        // An opening that begins at the wall's start has no solid beside it there, and so no jamb;
        // the same holds at the wall's end below.
        if (o.from > 1e-3f) { // jamb facing along the wall
            Face jamb = planeFace(wall.start + d * o.from, cross(up, d), up, wall.textureId);
            addRect(jamb, 0, o.bottom, th, top0);
            push(faces, jamb, wall.texWorld);
        }
        if (o.to < L - 1e-3f) { // jamb facing back toward the start
            Face jamb = planeFace(backStart + d * o.to, front, up, wall.textureId);
            addRect(jamb, 0, o.bottom, th, top1);
            push(faces, jamb, wall.texWorld);
        }
        float wallTop =
            std::min({profileHeight(wall.frontTop, o.from), profileHeight(wall.backTop, o.from),
                      profileHeight(wall.frontTop, o.to), profileHeight(wall.backTop, o.to)});
        // The underside above the opening exists only where wall remains over it; d crossed with
        // front points down.
        if (o.top < wallTop - 1e-3f) {
            Face lintel = planeFace(backStart + d * o.from + up * o.top, d, front, wall.textureId);
            addRect(lintel, 0, 0, o.to - o.from, th);
            push(faces, lintel, wall.texWorld);
        }
        // An opening that reaches the foot, such as a doorway, has no sill.
        if (o.bottom > 1e-3f) {
            Face sill =
                planeFace(wall.start + d * o.from + up * o.bottom, d, -front, wall.textureId);
            addRect(sill, 0, 0, o.to - o.from, th);
            push(faces, sill, wall.texWorld);
        }
    }

    if (wall.topFace) {
        // One height serves the whole top, so the profile must be level.
        float h = wall.frontTop.front().height;
        Face top = planeFace(wall.start + up * h, d, -front, wall.textureId);
        for (const Strip& strip : parts) {
            bool open = false;
            // An opening that reaches the top leaves a gap in the wall, so its strip gets no top
            // piece.
            for (const Opening* o : strip.openings)
                open = open || o->top >= h - 1e-3f;
            if (!open)
                addRect(top, strip.a0, 0, strip.a1, th);
        }
        push(faces, top, wall.texWorld);
    }
    if (wall.startEnd) {
        Face end = planeFace(backStart, front, up, wall.textureId);
        // Here s = 0 is the back edge and s = th the front, so the upper edge slopes if the two
        // profiles differ in height. At the other end the two are swapped.
        addPolygon(end, {{0, 0},
                         {th, 0},
                         {th, profileHeight(wall.frontTop, 0)},
                         {0, profileHeight(wall.backTop, 0)}});
        push(faces, end, wall.texWorld);
    }
    if (wall.endEnd) {
        Face end = planeFace(wall.start + d * L, -front, up, wall.textureId);
        addPolygon(end, {{0, 0},
                         {th, 0},
                         {th, profileHeight(wall.backTop, L)},
                         {0, profileHeight(wall.frontTop, L)}});
        push(faces, end, wall.texWorld);
    }
}
