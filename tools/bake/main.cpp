// quor-bake: writes the viewer's ten scene data files.
#include "tools/bake/bake_scene.h"
#include "tools/bake/icon.h"
#include "tools/bake/parallel.h"
#include "tools/bake/preview.h"
#include "tools/bake/tga_write.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Goes to stdout for --help, and to stderr after an unknown option or a missing value. The "ten
// data files" are the default output; the preview and the icons come on top of them.
const char* const usage =
    "Usage: quor-bake [options]\n"
    "Builds the scene and writes the viewer's ten data files: Vertices.sng, Normals.sng,\n"
    "TexCoords.sng, TextureId.sng, TexCoords2.sng, Texture2Id.sng, wall.tga, ground.tga,\n"
    "roof.tga and lightmap.tga. The same options give the same bytes on every run.\n"
    "\n"
    "  --out DIR        folder to write the files into (default: the current folder)\n"
    "  --scale N        lay out N x N copies of the place, a larger scene of the same kind\n"
    "                   for performance work (default 1); where the lightmap would pass\n"
    "                   8192 x 8192 lumels, the lumels are made coarser and their size told\n"
    "  --sky-rays N     sky rays per lumel (default 32)\n"
    "  --threads N      bake threads (default: one per processor; the bytes do not change)\n"
    "  --bench          print the bake's timings and rates, the share of its wall time\n"
    "                   on one thread, and the scene's counts (vertices, triangles,\n"
    "                   charts, atlas size and fill); files are written only when --out\n"
    "                   is given too\n"
    "  --compare        like --bench, baking once on one thread and once on all (or\n"
    "                   --threads N), and print how many times faster the second was\n"
    "  --preview FILE   also render the view from the start position to a TGA file with a\n"
    "                   software ray caster, and print how much of it is sky\n"
    "  --icons DIR      also write the program's icons into DIR: quor-16.png, quor-32.png,\n"
    "                   quor-48.png, quor-icon.argb (the same pictures as the window's\n"
    "                   _NET_WM_ICON words) and quor.ico (the Windows program's icon)\n"
    "  --help           show this text\n";

// Reads the whole of `text` as a decimal number from 1 to 4096. Anything else ends the program
// with status 2, so callers need not check the result.
int positiveNumber(const char* text, const char* option) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves `end` on the x and is
    // refused. A number too big for a long comes back as the largest long, which the upper bound
    // refuses without a look at errno. That bound also keeps the cast to int exact.
    if (!*text || *end || value < 1 || value > 4096) {
        std::fprintf(stderr, "quor-bake: %s needs a positive number, not '%s'\n", option, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

// `options` must be the ones `baked` was made with: the scale, sky rays and thread count printed
// come from them, not from the scene.
void printBench(const BakeOptions& options, const BakedScene& baked) {
    const BakeTimings& t = baked.timings;
    std::printf("scale %d: %zu vertices, %zu triangles, %zu charts\n", options.scale,
                baked.files.vertices.size(), baked.triangles.size(), baked.model.faces.size());
    std::printf("lightmap %d x %d, lumel size %g, fill %.1f%%, %d lumels baked, %d sky rays, "
                "%zu lights\n",
                baked.atlas.width, baked.atlas.height, baked.atlas.lumelSize, 100 * baked.atlasFill,
                baked.bakedLumels, options.light.skyRays, baked.model.lights.size());
    std::printf("model %.3f s, textures %.3f s, rays %.3f s, lightmap %.3f s, dilation %.3f s, "
                "total %.3f s\n",
                t.model, t.textures, t.rays, t.lightmap, t.dilate, t.total);
    // Lumels per second in millions: 3,000,000 lumels in 1.5 s print as 2.00. With one thread the
    // share is 100% by definition, so serialShare() is not asked.
    std::printf("%.2f M lumels/s baking, %.2f M lumels/s overall, %.1f%% of the wall time on "
                "one thread\n",
                baked.bakedLumels / t.lightmap / 1e6, baked.bakedLumels / t.total / 1e6,
                100 * (threadCount(options.light.threads) == 1 ? 1.0 : t.serialShare()));
}

} // namespace

// Reads the whole command line before any baking starts. The exit status is 0 for success or
// --help, 1 for an exception during the work and 2 for a bad command line.
int main(int argc, char** argv) {
    BakeOptions options;
    std::string out = ".", preview, icons;
    bool outGiven = false, bench = false, compare = false;
    // Options take effect from left to right: a repeated one overrides the earlier, and a bad one
    // ahead of --help ends the program first.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current option and moves `i` onto it, so that the loop's
        // own step goes past it. Call it once per option, as each call uses up an argument.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "quor-bake: %s needs a value\n%s", arg.c_str(), usage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (arg == "--out") {
            out = value();
            outGiven = true;
        } else if (arg == "--scale") {
            options.scale = positiveNumber(value(), "--scale");
        } else if (arg == "--sky-rays") {
            options.light.skyRays = positiveNumber(value(), "--sky-rays");
        } else if (arg == "--threads") {
            options.light.threads = positiveNumber(value(), "--threads");
        } else if (arg == "--bench") {
            bench = true;
        } else if (arg == "--compare") {
            // Comparing implies --bench, so it too leaves the scene files unwritten unless --out
            // is given.
            bench = compare = true;
        } else if (arg == "--preview") {
            preview = value();
        } else if (arg == "--icons") {
            icons = value();
        } else {
            std::fprintf(stderr, "quor-bake: unknown option '%s'\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    try {
        // Set and read only under --compare.
        double oneThread = 0;
        if (compare) {
            // A copy, so that `options` keeps the thread count asked for and the two bakes differ
            // in nothing else.
            BakeOptions serial = options;
            serial.light.threads = 1;
            std::printf("-- on 1 thread\n");
            // Lives only in this block: the first scene is released before the second bake begins,
            // and just its total time is kept.
            BakedScene baked = bakeScene(serial);
            printBench(serial, baked);
            oneThread = baked.timings.total;
            std::printf("-- on %d threads\n", threadCount(options.light.threads));
        }
        // The files, the preview and the icons all come from this bake, never from the one-thread
        // one.
        BakedScene baked = bakeScene(options);
        if (baked.atlas.lumelSize != defaultLumelSize)
            std::printf("lumel size %g world units, coarser than %g, so that the lightmap fits "
                        "%d x %d\n",
                        baked.atlas.lumelSize, defaultLumelSize, maxAtlasSize, maxAtlasSize);
        // `out` starts as the current folder, so its value cannot tell whether --out was given;
        // `outGiven` can.
        if (!bench || outGiven)
            writeSceneFiles(baked.files, out);
        if (bench)
            printBench(options, baked);
        // A ratio of total times: 12 s on one thread and 3 s here print 4.00.
        if (compare)
            std::printf("%d threads: %.2f times as fast as 1 thread\n",
                        threadCount(options.light.threads), oneThread / baked.timings.total);
        // The preview and icons are written whenever asked for, even when --bench holds back the
        // scene files.
        if (!preview.empty()) {
            PreviewStats stats;
            RgbImage image = renderPreview(baked, startView(), stats);
            writeFile(preview, encodeTga(image));
            std::printf("preview %d x %d: sky %.1f%%, wall %.1f%%, ground %.1f%%, roof %.1f%%\n",
                        image.width, image.height, 100 * stats.share(-1), 100 * stats.share(0),
                        100 * stats.share(1), 100 * stats.share(2));
        }
        if (!icons.empty())
            writeIcons(baked, icons);
    } catch (const std::exception& e) {
        // Output finished before the exception stays on disk: a failing preview, for example,
        // comes after the scene files.
        std::fprintf(stderr, "quor-bake: %s\n", e.what());
        return 1;
    }
    return 0;
}
