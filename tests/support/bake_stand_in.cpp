// A quor-bake.exe for the Windows program's tests while there is no Windows baker: it notes its
// call, says how far it is as the baker does, and then, by the model's name, refuses it
// ("broken"), bakes until it is ended ("grid"), or copies the scene folder that
// QUOR_STAND_IN_SCENE names into --out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string model, out;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--import")
            model = argv[++i];
        else if (std::string(argv[i]) == "--out")
            out = argv[++i];
    }
    if (const char* calls = std::getenv("QUOR_STAND_IN_CALLS")) {
        if (std::FILE* f = std::fopen(calls, "a")) {
            std::fprintf(f, "%s\n", model.c_str());
            std::fclose(f);
        }
    }
    std::fprintf(stderr, "quor-bake: reading 0%%\nquor-bake: lighting 40%%\n");
    std::fflush(stderr);
    if (model.find("broken") != std::string::npos) {
        std::fprintf(stderr, "quor-bake: %s: not a model\n", model.c_str());
        return 1;
    }
    if (model.find("grid") != std::string::npos) {
        for (int i = 0; i < 2400; ++i)
            Sleep(50);
        return 1;
    }
    const char* scene = std::getenv("QUOR_STAND_IN_SCENE");
    if (!scene || out.empty() || !CreateDirectoryA(out.c_str(), nullptr))
        return 2;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((std::string(scene) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 2;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CopyFileA((std::string(scene) + "\\" + found.cFileName).c_str(),
                      (out + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return 0;
}
