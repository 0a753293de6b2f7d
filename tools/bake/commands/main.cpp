// quor-bake: writes the viewer's ten scene data files, or a scene folder from a model file.
#include "tools/bake/commands/import_command.h"
#include "tools/bake/core/parallel.h"
#include "tools/bake/image/tga_write.h"
#include "tools/bake/scene_files/scene_folder.h"
#include "tools/bake/sources/courtyard/bake_scene.h"
#include "tools/bake/sources/courtyard/icon.h"
#include "tools/bake/sources/courtyard/preview.h"
#include "tools/bake/sources/import/model_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const usage =
    "Usage: quor-bake [options]\n"
    "       quor-bake --import FILE [--out DIR] [import options]\n"
    "Builds the scene and writes the viewer's ten data files: Vertices.sng, Normals.sng,\n"
    "TexCoords.sng, TextureId.sng, TexCoords2.sng, Texture2Id.sng, wall.tga, ground.tga,\n"
    "roof.tga and lightmap.tga. The same options give the same bytes on every run.\n"
    "With --import, bakes a model file (glTF, GLB, OBJ, FBX, Collada, 3DS, .blend, IFC, PLY,\n"
    "STL and every other format Assimp reads) into a scene folder that the viewer opens\n"
    "with 'quor DIR': the six .sng files, its base textures with Textures.txt, lightmap.tga.\n"
    "\n"
    "  --out DIR        the scene folder to write the files into (default: the current\n"
    "                   folder); see Scene folders\n"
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
    "  --help           show this text\n"
    "\n"
    "Import options:\n"
    "  --import FILE    the model file; its textures are looked for beside it\n"
    "  --assets DIR     the model may also read files in DIR's tree (such as ../textures\n"
    "                   with DIR its parent folder); otherwise only those in its own folder\n"
    "                   and below it are read, and a reference elsewhere (an absolute\n"
    "                   path, a climbing .., a link out, a device) is refused with a\n"
    "                   warning; a buffer refused so fails the import\n"
    "  --out DIR        the scene folder (default: one named after the model in the current\n"
    "                   folder); see Scene folders\n"
    "  --size METRES    make the model's largest extent this long (default: the file's own\n"
    "                   size; a model far smaller than a person or too large to see whole\n"
    "                   is scaled, and the baker says so)\n"
    "  --unit m|cm|mm|in|ft  the unit of the file's numbers (default: the one the file\n"
    "                   declares; for a file without units, metres unless that makes it\n"
    "                   larger than anything a person walks around, and the baker says so)\n"
    "  --up x|-x|y|-y|z|-z  the file's up axis (default: the one the file states; z for\n"
    "                   .blend, 3MF and AMF files; y for files that state none)\n"
    "  --no-ground      leave out the ground plane under the model\n"
    "  --sun AZ,EL      the sun's azimuth (degrees from +x towards +z) and elevation\n"
    "                   (default 225,45: over the left shoulder of the start view)\n"
    "  --bounces N      bounces of light between surfaces (default 2; 0 for none)\n"
    "  --file-lights    also light with the lamps the file holds\n"
    "  --lumel SIZE     the lightmap's lumel size in metres (default: chosen from the\n"
    "                   surface area to fit an 8192 x 8192 lightmap)\n"
    "  --sky-rays N, --threads N, --bench, --compare work as above\n"
    "\n"
    "Scene folders (Linux): DIR must be new, empty or a scene folder, in a folder that\n"
    "exists; a symbolic link is followed to its folder. It is checked before the bake\n"
    "(permission, a read-only or full file system) and replaced whole at the end: the\n"
    "files are written into a hidden folder beside it, .DIR.new-PID-N, that is then\n"
    "swapped in, with DIR's mode, owner and every file the baker did not write (its list\n"
    "is .quor-bake-files), so that a failure leaves DIR as it was. Ctrl-C, SIGTERM and\n"
    "SIGHUP remove the hidden folder; a bake killed otherwise (SIGKILL, a crash, a power\n"
    "cut) can leave it behind, and the next bake into DIR removes it.\n"
    "\n"
    "On Windows (quor-bake.exe) the same, but the swap is two renames: DIR steps aside to\n"
    "a hidden folder of the bake, then the new folder takes its name, so for a moment\n"
    "there is no DIR; DIR keeps its access rules rather than a mode and owner, and\n"
    "Ctrl+C, Ctrl+Break or closing the console remove the hidden folder. The model is\n"
    "read by a second quor-bake.exe in a job object bounded in memory and time.\n";

int positiveNumber(const char* text, const char* option) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 1 || value > 4096) {
        std::fprintf(stderr, "quor-bake: %s needs a positive number, not '%s'\n", option, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

float positiveMetres(const char* text, const char* option) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (!*text || *end || !(value > 0) || value > 1e6f) {
        std::fprintf(stderr, "quor-bake: %s needs a positive length in metres, not '%s'\n", option,
                     text);
        std::exit(2);
    }
    return value;
}

void parseSun(const char* text, MeshLightOptions& light) {
    char* end = nullptr;
    const float azimuth = std::strtof(text, &end);
    char* rest = nullptr;
    const float elevation = *end == ',' ? std::strtof(end + 1, &rest) : 0;
    if (end == text || *end != ',' || !rest || rest == end + 1 || *rest ||
        !std::isfinite(azimuth) || !(elevation >= 0 && elevation <= 90)) {
        std::fprintf(stderr,
                     "quor-bake: --sun needs AZIMUTH,ELEVATION in degrees (elevation 0 to 90), "
                     "not '%s'\n",
                     text);
        std::exit(2);
    }
    light.sunAzimuth = azimuth;
    light.sunElevation = elevation;
}

int bounceCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 16) {
        std::fprintf(stderr, "quor-bake: --bounces needs a number from 0 to 16, not '%s'\n", text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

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
    std::printf("%.2f M lumels/s baking, %.2f M lumels/s overall, %.1f%% of the wall time on "
                "one thread\n",
                baked.bakedLumels / t.lightmap / 1e6, baked.bakedLumels / t.total / 1e6,
                100 * (threadCount(options.light.threads) == 1 ? 1.0 : t.serialShare()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == readModelOption)
        return readModelChild(std::vector<std::string>(argv + 2, argv + argc));
    BakeOptions options;
    ImportCommand import;
    std::string out = ".", preview, icons, importOnly;
    bool outGiven = false, bench = false, compare = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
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
            bench = compare = true;
        } else if (arg == "--preview") {
            preview = value();
        } else if (arg == "--icons") {
            icons = value();
        } else if (arg == "--import") {
            import.model = value();
        } else if (arg == "--assets") {
            import.options.import.assets = value();
            importOnly = arg;
        } else if (arg == "--size") {
            import.options.import.place.sizeMetres = positiveMetres(value(), "--size");
            importOnly = arg;
        } else if (arg == "--lumel") {
            import.options.lumelMetres = positiveMetres(value(), "--lumel");
            importOnly = arg;
        } else if (arg == "--up") {
            const std::string text = value();
            const std::optional<UpAxis> up = parseUpAxis(text);
            if (!up || *up == UpAxis::file) {
                std::fprintf(stderr, "quor-bake: --up needs x, -x, y, -y, z or -z, not '%s'\n",
                             text.c_str());
                return 2;
            }
            import.options.import.up = *up;
            importOnly = arg;
        } else if (arg == "--unit") {
            const std::string text = value();
            import.options.import.place.unit = parseLengthUnit(text);
            if (!import.options.import.place.unit) {
                std::fprintf(stderr, "quor-bake: --unit needs m, cm, mm, in or ft, not '%s'\n",
                             text.c_str());
                return 2;
            }
            importOnly = arg;
        } else if (arg == "--no-ground") {
            import.options.import.place.ground = false;
            importOnly = arg;
        } else if (arg == "--sun") {
            parseSun(value(), import.options.light);
            importOnly = arg;
        } else if (arg == "--bounces") {
            import.options.light.bounces = bounceCount(value());
            importOnly = arg;
        } else if (arg == "--file-lights") {
            import.options.light.fileLights = true;
            importOnly = arg;
        } else {
            std::fprintf(stderr, "quor-bake: unknown option '%s'\n%s", arg.c_str(), usage);
            return 2;
        }
    }
    if (!import.model.empty()) {
        const char* standardOnly = options.scale != 1 ? "--scale"
                                   : !preview.empty() ? "--preview"
                                   : !icons.empty()   ? "--icons"
                                                      : nullptr;
        if (standardOnly) {
            std::fprintf(stderr, "quor-bake: %s is not for --import\n", standardOnly);
            return 2;
        }
        import.out = outGiven ? out : "";
        import.bench = bench;
        import.compare = compare;
        import.options.light.skyRays = options.light.skyRays;
        import.options.import.threads = options.light.threads;
        return runImport(import);
    }
    if (!importOnly.empty()) {
        std::fprintf(stderr, "quor-bake: %s needs --import FILE\n", importOnly.c_str());
        return 2;
    }
    const char* stage = "baking the scene";
    try {
        // Before the bake, not after it.
        const bool write = !bench || outGiven;
        const SceneFolder folder = write ? prepareSceneFolder(out) : SceneFolder{};
        double oneThread = 0;
        if (compare) {
            BakeOptions serial = options;
            serial.light.threads = 1;
            std::printf("-- on 1 thread\n");
            BakedScene baked = bakeScene(serial);
            printBench(serial, baked);
            oneThread = baked.timings.total;
            std::printf("-- on %d threads\n", threadCount(options.light.threads));
        }
        BakedScene baked = bakeScene(options);
        if (baked.atlas.lumelSize != defaultLumelSize)
            std::printf("lumel size %g world units, coarser than %g, so that the lightmap fits "
                        "%d x %d\n",
                        baked.atlas.lumelSize, defaultLumelSize, maxAtlasSize, maxAtlasSize);
        if (write) {
            stage = "writing the scene folder";
            std::vector<NamedFile> files;
            for (auto& [name, bytes] : fileContents(baked.files))
                files.push_back({std::move(name), std::move(bytes)});
            writeSceneFolder(folder, files);
        }
        if (bench)
            printBench(options, baked);
        if (compare)
            std::printf("%d threads: %.2f times as fast as 1 thread\n",
                        threadCount(options.light.threads), oneThread / baked.timings.total);
        if (!preview.empty()) {
            PreviewStats stats;
            RgbImage image = renderPreview(baked, startView(), stats);
            writeBakedFile(preview, encodeTga(image));
            std::printf("preview %d x %d: sky %.1f%%, wall %.1f%%, ground %.1f%%, roof %.1f%%\n",
                        image.width, image.height, 100 * stats.share(-1), 100 * stats.share(0),
                        100 * stats.share(1), 100 * stats.share(2));
        }
        if (!icons.empty())
            writeIcons(baked, icons);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quor-bake: out of memory while %s (scale %d, %s)\n", stage,
                     options.scale, out.c_str());
        return 1;
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again)
            std::fprintf(stderr, "quor-bake: out of memory while %s (scale %d, %s): %s\n", stage,
                         options.scale, out.c_str(), e.code().message().c_str());
        else
            std::fprintf(stderr, "quor-bake: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quor-bake: %s\n", e.what());
        return 1;
    }
    return 0;
}
