// Solid wall segments with openings, built from faces so every visible side has its own face.
#pragma once

#include "tools/bake/sources/courtyard/face.h"

#include <vector>

// An opening through the wall, in world units along it from its start and heights above its foot.
struct Opening {
    float from, to, bottom, top;
};

// A point of a wall's top edge: height at a distance along the wall. Heights between points
// are linear; one point means a level top.
struct ProfilePoint {
    float along, height;
};

struct WallPlan {
    Vec3 start;          // foot of the front side at the wall's start
    Vec3 direction;      // unit, horizontal; the front side faces cross(direction, up)
    float length = 0;    // along direction
    float thickness = 0; // behind the front side
    std::vector<ProfilePoint> frontTop, backTop;
    std::vector<Opening> openings;
    bool startEnd = true; // the end faces are seen (not butted against another solid)
    bool endEnd = true;
    bool topFace = true; // the top is seen (level walls only)
    // Lengths of each side hidden against abutting walls at the start and at the end; no face
    // is made there.
    float frontCover[2] = {0, 0};
    float backCover[2] = {0, 0};
    int textureId = wallTexture;
    float texWorld = 96;
};

void addWall(std::vector<Face>& faces, const WallPlan& wall);
float profileHeight(const std::vector<ProfilePoint>& profile, float along);
