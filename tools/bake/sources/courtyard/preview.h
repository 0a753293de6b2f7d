// A software view of the baked scene as the viewer draws it: base texture times lightmap,
// back faces culled. Used to check composition and in tests.
#pragma once

#include "render/start_view.h"
#include "tools/bake/sources/courtyard/bake_scene.h"

struct ViewPoint {
    Vec3 eye;
    float yaw = 0, pitch = 0; // radians; yaw 0 looks along +x, growing toward +z
    int width = startWindowWidth, height = startWindowHeight;
    float verticalFov = startVerticalFov; // degrees
};

ViewPoint startView();

struct PreviewStats {
    int pixels = 0;
    int sky = 0;
    int byTexture[3] = {0, 0, 0};
    // Pixels whose nearest surface is seen from behind (the viewer would show what lies past it).
    int wrongSide = 0;
    double share(int texture) const {
        int n = texture < 0 ? sky : byTexture[texture];
        return pixels ? static_cast<double>(n) / pixels : 0;
    }
};

// The view's direction through pixel (px, py), row 0 at the top.
Vec3 viewRay(const ViewPoint& view, int px, int py);

// True when the nearest surface along the ray is seen from behind. A ray that slips through a
// seam between two faces by rounding is not counted: the viewer's rasteriser leaves no crack
// where faces share corners, so nudged rays must see the back face too.
bool seesBackFace(const BakedScene& baked, Vec3 origin, Vec3 direction);

RgbImage renderPreview(const BakedScene& baked, const ViewPoint& view, PreviewStats& stats);
