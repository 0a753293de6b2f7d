// The start view of an imported scene: the whole model framed from a person's eye height, as
// near as that allows, and the Scene.txt lines that say so.
#include "scene/scene_settings.h"
#include "tools/bake/scene_files/scene_folder_names.h"
#include "tools/bake/sources/import/start_pose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float pi = 3.14159265358979f;

// The corners of a box standing on y = 0 with its front at x = front, centred on z = 0, in
// metres.
std::vector<Vec3> boxOf(float front, float depth, float height, float width) {
    std::vector<Vec3> corners;
    const float u = viewerUnitsPerMetre;
    for (float x : {front, front + depth * u})
        for (float y : {0.0f, height * u})
            for (float z : {-width * u / 2, width * u / 2})
                corners.push_back({x, y, z});
    return corners;
}

// The most any point takes of the view's vertical and horizontal half angles (1 at the edge),
// and the share of the window's height between the highest and lowest point.
struct Taken {
    float most = 0, height = 0;
};
Taken taken(const std::vector<Vec3>& points, const StartView& view) {
    const float tanV = std::tan(startVerticalFov * pi / 360), tanH = tanV * startAspect;
    // The viewer's view: along (1, sin pitch, 0), not normalised.
    const float elevation = std::atan(std::sin(view.pitch));
    const Vec3 forward{std::cos(elevation), std::sin(elevation), 0};
    const Vec3 up{-std::sin(elevation), std::cos(elevation), 0};
    Taken t;
    float low = 1e9f, high = -1e9f;
    for (const Vec3& point : points) {
        const Vec3 p = point - view.eye;
        const float depth = dot(p, forward);
        EXPECT_GT(depth, 0);
        const float y = dot(p, up) / depth / tanV;
        t.most = std::max({t.most, std::fabs(y), std::fabs(p.z / depth / tanH)});
        low = std::min(low, y), high = std::max(high, y);
    }
    t.height = (high - low) / 2;
    return t;
}

struct Shape {
    const char* what;
    float depth, height, width; // metres
};

class FramedStartView : public testing::TestWithParam<Shape> {};

TEST_P(FramedStartView, theWholeModelAsNearAsItFitsFromAPersonsEye) {
    const Shape& s = GetParam();
    const std::vector<Vec3> points = boxOf(100, s.depth, s.height, s.width);
    const StartView view = framedStartView(points);
    EXPECT_EQ(view.eye.y, startEyeHeight) << s.what;
    EXPECT_EQ(view.eye.z, 0) << s.what;
    EXPECT_EQ(view.yaw, 0) << s.what;
    EXPECT_LT(view.eye.x, 100 - 0.45f * viewerUnitsPerMetre) << s.what << ": before its front";
    const Taken t = taken(points, view);
    EXPECT_LE(t.most, framedShare + 1e-3f) << s.what;
    // Nearer no longer fits, unless the eye is as near as it goes.
    if (view.eye.x < 100 - 0.55f * viewerUnitsPerMetre) {
        EXPECT_GT(t.most, framedShare - 0.02f) << s.what;
    }
    if (s.height < 1.7f && s.depth < 1.7f) {
        EXPECT_GT(t.height, 0.5f) << s.what << ": more than half the window's height";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, FramedStartView,
    testing::Values(Shape{"a metre cube", 1, 1, 1}, Shape{"a low box", 1.5f, 0.8f, 1.5f},
                    Shape{"a house", 10, 7, 8}, Shape{"a room of a storey", 5, 3.4f, 6},
                    Shape{"a tower", 4, 40, 4}, Shape{"a long wall", 1, 3, 60}));

TEST(FramedStartView, noPointsTheStandardStart) {
    const StartView view = framedStartView({});
    EXPECT_EQ(view.eye.x, startEyeX);
    EXPECT_EQ(view.eye.y, startEyeHeight);
    EXPECT_EQ(view.eye.z, 0);
    EXPECT_EQ(view.pitch, 0);
}

TEST(StartViewFile, theStartToFixedPlacesAndWalking) {
    StartView view;
    view.eye = {-65.663345f, 40, 0.125f};
    view.pitch = -0.12183732f;
    EXPECT_EQ(sceneSettingsText(view), "start -65.663 40 0.125 0 -0.1218\nwalk on\n");
    view.eye = {1.0004f, 40, -0.0001f};
    view.pitch = 0.00004f;
    EXPECT_EQ(sceneSettingsText(view), "start 1 40 0 0 0\nwalk on\n") << "no -0, no trailing 0";
}

TEST(StartViewFile, aSceneFolderFromBeforeTheListCountsItAsTheBakers) {
    EXPECT_EQ(bakersFilesOf(std::nullopt, std::nullopt).count(sceneSettingsFile), 1u);
}

} // namespace
