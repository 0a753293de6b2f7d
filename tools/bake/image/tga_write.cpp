/*
 * Encodes an RgbImage as a TGA file in memory, and writes finished bytes to disk. The header is
 * filled in by offset, so the fields not named stay 0, and the pixels are appended behind it.
 */
#include "tools/bake/image/tga_write.h"

#include <fstream>
#include <stdexcept>

namespace {

constexpr int tgaHeaderSize = 18;
constexpr std::uint8_t trueColorImage = 2;

// Low byte first, as TGA wants. Higher bits are dropped, so a side must not exceed 65535.
void put16(std::vector<std::uint8_t>& out, std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xff);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
}

} // namespace

std::vector<std::uint8_t> encodeTga(const RgbImage& image) {
    std::vector<std::uint8_t> out(tgaHeaderSize, 0);
    out[2] = trueColorImage;
    put16(out, 12, image.width);
    put16(out, 14, image.height);
    out[16] = 24; // bits per pixel
    // This origin matches the image's rows from t = 0 up, so they need no flipping.
    out[17] = 0;  // origin at the lower left, no alpha bits
    out.reserve(tgaHeaderSize + image.rgb.size());
    for (std::size_t k = 0; k + 2 < image.rgb.size(); k += 3) {
        out.push_back(image.rgb[k + 2]);
        out.push_back(image.rgb[k + 1]);
        out.push_back(image.rgb[k]);
    }
    return out;
}

void writeBakedFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, since writing to such a stream leaves it failed.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}
