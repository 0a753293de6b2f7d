/*
 * Takes one texture from disk to GL: readTgaFile fills a pixel buffer, uploadTgaTexture hands it
 * over, and the name is returned only if GL confirms it as a texture.
 */
#include "scene/tga_loader.h"

#include "scene/tga_file.h"
#include "scene/tga_upload.h"

#include <GL/gl.h>

std::uint32_t loadTextureTGA(const std::string& path, const LogSink& log, bool* endsEarly,
                             TextureBudget* budget) {
    TgaFileResult read = readTgaFile(path, budget);
    if (endsEarly)
        *endsEarly = read.endsEarly;
    if (!read.image) {
        // An image type that is not taken comes with an empty line and goes unlogged.
        if (!read.logLine.empty() && log)
            log(read.logLine);
        return 0;
    }
    const std::uint32_t name = uploadTgaTexture(*read.image, log);
    read.image.reset(); // the pixel buffer lives only for the upload
    return glIsTexture(name) ? name : 0;
}
