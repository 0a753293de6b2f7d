// Prints how long an imported model of some 30,000 triangles takes to lay out and to bake.
// mesh_bench [bounces] [threads]
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The steady clock cannot jump when the system time is set, so a span measured here is never
// negative.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    LightOptions light;
    light.bounces = argc > 1 ? std::atoi(argv[1]) : 2;
    // With no second argument the count is 0, and threadCount turns that into the number printed
    // below.
    BakeContext context(argc > 2 ? std::atoi(argv[2]) : 0);
    // Rough ground, a row of houses with rooms inside, and round stones: some of every kind.
    Model scene;
    scene.materials.resize(2);
    scene.materials[1].albedo = {0.7f, 0.4f, 0.3f};
    // The mesh adds up to 20,000 ground triangles, 12 houses of 24 and 8 stones of 1,280: 30,528
    // in all.
    scene.triangles = grid(100, 1600, 0.3f, 0);
    for (int i = 0; i < 12; ++i) {
        float x = -500 + i * 90.0f;
        addBox(scene.triangles, {x, 0, -300}, {x + 60, 70.0f + 10 * (i % 4), -220}, 1);
        // The room is a second box 2 units inside the first, facing inward, so each wall has an
        // outer and an inner surface.
        addBox(scene.triangles, {x + 2, 1, -298}, {x + 58, 60, -222}, 0, true);
    }
    for (int i = 0; i < 8; ++i) {
        auto stone = sphere({-400 + i * 110.0f, 10, 200}, 25, 3);
        scene.triangles.insert(scene.triangles.end(), stone.begin(), stone.end());
    }
    std::printf("%zu triangles, %d bounces, %d threads\n", scene.triangles.size(), light.bounces,
                threadCount(context.threads));
    auto start = std::chrono::steady_clock::now();
    MeshCharts charts = layoutCharts(scene.triangles, {}, context);
    const double layout = secondsSince(start);
    std::printf("layout %.3f s: %d charts, %d x %d, lumel size %g, fill %.1f%%\n", layout,
                charts.chartCount, charts.width, charts.height, charts.lumelSize,
                100 * charts.fill);
    // Each stage's seconds, from its first report to its last.
    auto stageStart = std::chrono::steady_clock::now();
    // Set only after the layout, so just the bake's stages are printed. All stages share one
    // stageStart, so the times hold for stages that report one after another.
    context.onProgress = [&](const char* stage, double fraction) {
        if (fraction == 0)
            stageStart = std::chrono::steady_clock::now();
        else if (fraction == 1)
            std::printf("  %s %.3f s\n", stage, secondsSince(stageStart));
    };
    start = std::chrono::steady_clock::now();
    const LightmapTexels texels = bakeLightmap(scene, charts, light, context);
    const double bake = secondsSince(start);
    // The lumels are counted after the bake's time is taken, and with a context of their own, so
    // counting neither adds to that time nor calls onProgress.
    const double lumels = static_cast<double>(sampleLumels(charts, BakeContext(1)).samples.size());
    std::printf("bake %.3f s: %.2f M lumels baked, %.2f M lumels/s\n", bake, lumels / 1e6,
                lumels / bake / 1e6);
    return texels.light.empty() ? 1 : 0;
}
