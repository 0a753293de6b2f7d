// Prints how far the default bake of a room lit through a door and a window is from a
// converged one (8192 sky rays, the indirect light unfiltered, so that the filter's own
// errors show), next to a bake of 256 sky rays, and how long each took.
// light_noise_bench [threads] [converged.rgb]: with a file, the converged bake is read from it
// when it exists (one made by another build, say) and written to it when not. The converged
// bake runs on all threads.
#include "tests/tools/bake/mesh_shapes.h"
#include "tools/bake/core/timing.h"
#include "tools/bake/image/image.h"
#include "tools/bake/light/dilate.h"
#include "tools/bake/light/lightmap_bake.h"
#include "tools/bake/light/mesh_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Bake {
    RgbImage image;
    double seconds;
    LightFigures figures; // of the quickest bake
};

// The best time of `runs` bakes.
Bake bake(const Model& scene, const MeshCharts& charts, int skyRays, int threads, int runs = 3,
          bool filter = true) {
    LightOptions options;
    options.filter = filter;
    const BakeContext context(threads);
    if (skyRays > 0)
        options.skyRays = skyRays;
    Bake out{{}, 1e30, {}};
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        LightFigures figures;
        const LightmapTexels texels = bakeLightmap(scene, charts, options, context, &figures);
        out.image = {texels.width, texels.height, encodeLightmap(texels, context)};
        if (const double seconds = secondsSince(start); seconds < out.seconds) {
            out.seconds = seconds;
            out.figures = std::move(figures);
        }
    }
    return out;
}

constexpr int convergedRays = 8192;

} // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 0;
    Model scene;
    scene.materials.resize(1);
    scene.triangles = roomWithDoorAndWindow();
    ChartOptions layout;
    layout.lumelSize = 0.05f;
    const MeshCharts charts = layoutCharts(scene.triangles, layout);
    // The lumels inside the room, by their sample points.
    std::vector<int> inside;
    for (const LumelSample& s : sampleLumels(charts, BakeContext(threads)).samples) {
        const MeshTriangle& t = scene.triangles[s.triangle];
        const Vec3 p = t.p[0] + (t.p[1] - t.p[0]) * s.b1 + (t.p[2] - t.p[0]) * s.b2;
        if (p.x > -0.01f && p.x < 8.01f && p.z > -0.01f && p.z < 6.01f && p.y < 3.01f)
            inside.push_back(s.lumel);
    }
    std::printf("room: %zu triangles, %d x %d lightmap, %zu lumels inside\n",
                scene.triangles.size(), charts.width, charts.height, inside.size());
    Bake converged;
    std::FILE* saved = argc > 2 ? std::fopen(argv[2], "rb") : nullptr;
    if (saved) {
        converged.image.rgb.resize(3 * static_cast<std::size_t>(charts.width) * charts.height);
        const bool read = std::fread(converged.image.rgb.data(), 1, converged.image.rgb.size(),
                                     saved) == converged.image.rgb.size();
        std::fclose(saved);
        if (!read) {
            std::fprintf(stderr, "%s: not a converged bake of this room\n", argv[2]);
            return 1;
        }
        std::printf("converged (%d sky rays): read from %s\n", convergedRays, argv[2]);
    } else {
        converged = bake(scene, charts, convergedRays, 0, 1, false);
        std::printf("converged (%d sky rays): %.2f s\n", convergedRays, converged.seconds);
        if (argc > 2)
            if (std::FILE* out = std::fopen(argv[2], "wb")) {
                std::fwrite(converged.image.rgb.data(), 1, converged.image.rgb.size(), out);
                std::fclose(out);
            }
    }
    // The root mean square of the difference in stored levels (mean of r, g, b), and of its
    // high-pass part: the difference less its mean over the 3 x 3 lumels of the same kind.
    const auto level = [](const RgbImage& image, int lumel) {
        const std::uint8_t* p = &image.rgb[3 * static_cast<std::size_t>(lumel)];
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    std::vector<char> isInside(static_cast<std::size_t>(charts.width) * charts.height, 0);
    for (int lumel : inside)
        isInside[lumel] = 1;
    for (int rays : {0, 256}) {
        const Bake b = bake(scene, charts, rays, threads);
        const auto diff = [&](int lumel) {
            return level(b.image, lumel) - level(converged.image, lumel);
        };
        double squares = 0, highPass = 0, mean = 0, bias = 0, edgeSquares = 0, edgeBias = 0;
        int edges = 0; // lumels with a neighbour outside their chart
        for (int lumel : inside) {
            const double d = diff(lumel);
            squares += d * d;
            bias += d;
            mean += level(b.image, lumel);
            const int x = lumel % charts.width, y = lumel / charts.width;
            double around = 0;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= charts.width || ny >= charts.height)
                        continue;
                    const int other = ny * charts.width + nx;
                    if (isInside[other]) {
                        around += diff(other);
                        ++n;
                    }
                }
            highPass += (d - around / n) * (d - around / n);
            if (n < 9) {
                edgeSquares += d * d;
                edgeBias += d;
                ++edges;
            }
        }
        const double count = static_cast<double>(inside.size());
        std::printf(
            "%s sky rays: %.3f s, mean level %.1f, bias %+.2f, difference %.2f, high-pass %.2f\n",
            rays ? "256" : "default", b.seconds, mean / count, bias / count,
            std::sqrt(squares / count), std::sqrt(highPass / count));
        std::printf("  difference at chart edges %.2f (bias %+.2f, %d lumels), elsewhere %.2f\n",
                    std::sqrt(edgeSquares / std::max(edges, 1)), edgeBias / std::max(edges, 1),
                    edges, std::sqrt((squares - edgeSquares) / std::max(count - edges, 1.0)));
        for (const LightFigures::Stage& stage : b.figures.stages)
            std::printf("  %-14s %6.3f s\n", stage.name.c_str(), stage.seconds);
    }
    return 0;
}
