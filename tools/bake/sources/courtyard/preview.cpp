/*
 * Renders the baked scene in software, casting one ray per pixel and multiplying base texture by
 * lightmap where the ray meets a front face. viewRay turns a pixel of the ViewPoint into a
 * direction, and renderPreview follows it through back faces until there is a surface to shade or
 * only sky. seesBackFace serves the statistics alone: it tells a back face truly in view from a
 * ray that slipped through a seam. No state is kept between calls.
 */
#include "tools/bake/sources/courtyard/preview.h"

#include "render/start_view.h"
#include "tools/bake/light/ray_targets.h"
#include "tools/bake/sources/courtyard/face.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float pi = 3.14159265358979f;

// Bilinear lookup with repeat wrapping; rows from t = 0.
Vec3 sample(const RgbImage& image, float u, float v) {
    // Texel centres lie at half-integers, hence the shift. At width 4, u = 0 gives x = -0.5, so x0
    // = -1 and fx = 0.5: texel 3, reached by wrapping, and texel 0 count half each.
    float x = u * image.width - 0.5f, y = v * image.height - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto texel = [&](int i, int j) {
        // The remainder of a negative number is negative in C++, so the size is added before the
        // second %: at width 4, -1 becomes 3.
        i = ((i % image.width) + image.width) % image.width;
        j = ((j % image.height) + image.height) % image.height;
        const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(j) * image.width + i) * 3];
        return Vec3{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    };
    Vec3 a = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    Vec3 b = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return a * (1 - fy) + b * fy;
}

} // namespace

ViewPoint startView() {
    ViewPoint view;
    view.eye = {startPosition[0], startPosition[1], startPosition[2]};
    view.yaw = startYaw;
    view.pitch = startPitch;
    return view;
}

Vec3 viewRay(const ViewPoint& view, int px, int py) {
    Vec3 forward = normalize({std::cos(view.yaw), std::sin(view.pitch), std::sin(view.yaw)});
    Vec3 right = normalize(cross(forward, {0, 1, 0}));
    Vec3 up = cross(right, forward);
    // Half the field of view in radians, as degrees * pi / 180 / 2; 90 degrees gives a half height
    // of 1 at distance 1.
    float half = std::tan(view.verticalFov * pi / 360);
    float aspect = static_cast<float>(view.width) / view.height;
    // Rays pass through pixel centres: at width 4, px 0 lands at -0.75 and px 3 at 0.75 before
    // scaling. y is negated because rows count downward.
    float x = (2 * (px + 0.5f) / view.width - 1) * half * aspect;
    float y = (1 - 2 * (py + 0.5f) / view.height) * half;
    return normalize(forward + right * x + up * y);
}

bool seesBackFace(const BakedScene& baked, Vec3 origin, Vec3 direction) {
    const LightRays& rays = *baked.rays;
    // The cross product with the y axis shrinks to nothing for a nearly vertical ray, so the x
    // axis replaces it there.
    Vec3 side =
        normalize(cross(direction, std::fabs(direction.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
    Vec3 other = cross(direction, side);
    constexpr float nudge = 2e-4f;
    const Vec3 offsets[5] = {{}, side * nudge, side * -nudge, other * nudge, other * -nudge};
    for (Vec3 offset : offsets) {
        Vec3 d = normalize(direction + offset);
        RayHit hit = rays.scene.nearest(origin, d, 1e-3f);
        // One ray of the five that misses, or meets a front face, is enough to answer false.
        if (hit.triangle < 0)
            return false;
        if (dot(d, baked.model.triangles[rays.front(hit.triangle)].n[0]) < 0)
            return false;
    }
    return true;
}

RgbImage renderPreview(const BakedScene& baked, const ViewPoint& view, PreviewStats& stats) {
    const LightRays& rays = *baked.rays;
    RgbImage image;
    image.width = view.width;
    image.height = view.height;
    image.rgb.assign(static_cast<std::size_t>(view.width) * view.height * 3, 0);
    const Vec3 skyColor{0.45f, 0.6f, 0.85f};
    // Counts from an earlier call are dropped, not added to.
    stats = {};
    for (int py = 0; py < view.height; ++py)
        for (int px = 0; px < view.width; ++px) {
            Vec3 dir = viewRay(view, px, py);
            Vec3 color = skyColor;
            float tMin = 0.1f;
            bool first = true;
            // Back faces are culled: look past them as the viewer does.
            for (int layer = 0; layer < 16; ++layer) {
                // A pixel that meets 16 back faces in a row keeps the sky colour but is counted in
                // neither sky nor byTexture, so those counts can sum to less than pixels.
                RayHit hit = rays.scene.nearest(view.eye, dir, tMin);
                if (hit.triangle < 0) {
                    ++stats.sky;
                    break;
                }
                const int t = rays.front(hit.triangle);
                const MeshTriangle& tri = baked.model.triangles[t];
                const Vec3 p = view.eye + dir * hit.distance;
                if (dot(dir, tri.n[0]) >= 0) {
                    // Tested for the first surface only, so a pixel counts at most once and the
                    // five extra rays are not cast for deeper layers.
                    stats.wrongSide += first && seesBackFace(baked, view.eye, dir);
                    first = false;
                    // Restarting slightly past the hit keeps the next search from finding the same
                    // triangle again.
                    tMin = hit.distance + 1e-3f;
                    continue;
                }
                const int textureId = baked.model.materials[tri.material].textureId;
                const RgbImage& base = textureId == wallTexture     ? baked.files.wall
                                       : textureId == groundTexture ? baked.files.ground
                                                                    : baked.files.roof;
                const Vec2 w = cornerWeights(tri, p);
                // Blends corner values from corner 0: w.s is the weight of corner 1, w.t that of
                // corner 2, and corner 0 has the rest. Weights (0.25, 0.5) leave it 0.25.
                const auto at = [&](const std::array<Vec2, 3>& c) {
                    return Vec2{c[0].s + (c[1].s - c[0].s) * w.s + (c[2].s - c[0].s) * w.t,
                                c[0].t + (c[1].t - c[0].t) * w.s + (c[2].t - c[0].t) * w.t};
                };
                const Vec2 uv = at({tri.uv[0], tri.uv[1], tri.uv[2]});
                const Vec2 a = at(baked.charts.uv[t]);
                color = mul(sample(base, uv.s, uv.t), sample(baked.files.lightmap, a.s, a.t));
                // The id indexes an array of three, so a material's textureId must be 0, 1 or 2.
                ++stats.byTexture[textureId];
                break;
            }
            ++stats.pixels;
            // Row 0 of the view is its top; the image's first row is its bottom.
            std::size_t k = (static_cast<std::size_t>(view.height - 1 - py) * view.width + px) * 3;
            image.rgb[k] =
                static_cast<std::uint8_t>(std::lround(std::clamp(color.x, 0.0f, 1.0f) * 255));
            image.rgb[k + 1] =
                static_cast<std::uint8_t>(std::lround(std::clamp(color.y, 0.0f, 1.0f) * 255));
            image.rgb[k + 2] =
                static_cast<std::uint8_t>(std::lround(std::clamp(color.z, 0.0f, 1.0f) * 255));
        }
    return image;
}
