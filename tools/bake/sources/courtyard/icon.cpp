/*
 * Renders the baked scene as small pictures and encodes them as PNG files, as window icon words
 * and as a Windows icon file. renderIcon shrinks an oversized preview to a picture with its top
 * row first, the order the encoders expect. writeIcons drives the work, rendering each size once
 * and reusing the pictures for the combined files. The small byte writers fix each format's byte
 * order, whatever the machine's own.
 */
#include "tools/bake/sources/courtyard/icon.h"

#include "tools/bake/image/tga_write.h"
#include "tools/bake/sources/courtyard/preview.h"

#include <array>
#include <cmath>

namespace {

// Each icon pixel is the mean of supersample x supersample rendered pixels.
constexpr int supersample = 4;

ViewPoint iconView(int size) {
    ViewPoint view;
    view.eye = {-500, 330, -460};
    const Vec3 toward = Vec3{180, 20, 40} - view.eye;
    // Yaw is the angle from +x toward +z: toward is (680, -310, 500), which gives about 36
    // degrees.
    view.yaw = std::atan2(toward.z, toward.x);
    view.pitch = std::asin(toward.y / std::hypot(toward.x, toward.z));
    // The view is larger than the icon, 192 pixels for an icon of 48, and renderIcon averages it
    // down by the same factor.
    view.width = view.height = size * supersample;
    view.verticalFov = 40;
    return view;
}

// PNG's lengths, sizes and checksums, and the zlib stream's checksum, are stored highest byte
// first.
void put32be(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put32le(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16le(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

constexpr std::uint32_t icoDirectorySize = 6;
constexpr std::uint32_t icoEntrySize = 16;
constexpr std::uint32_t dibHeaderSize = 40; // BITMAPINFOHEADER

// An icon entry's DIB: the header (twice the height: colour rows, then mask rows), the colour
// rows bottom-up, and the AND mask, one bit per pixel in rows of whole 32-bit words.
std::vector<std::uint8_t> iconDib(const RgbImage& topDown) {
    const auto width = static_cast<std::uint32_t>(topDown.width);
    const auto height = static_cast<std::uint32_t>(topDown.height);
    // One bit per pixel, rounded up to whole 32-bit words: 16 pixels take 4 bytes, 48 take 8.
    const std::uint32_t maskRow = (width + 31) / 32 * 4;
    std::vector<std::uint8_t> dib;
    put32le(dib, dibHeaderSize);
    put32le(dib, width);
    put32le(dib, 2 * height);
    put16le(dib, 1);  // planes
    put16le(dib, 32); // bits per pixel
    put32le(dib, 0);  // BI_RGB
    put32le(dib, width * height * 4 + maskRow * height);
    put32le(dib, 0); // pixels per metre across, down
    put32le(dib, 0);
    put32le(dib, 0); // colours used, important
    put32le(dib, 0);
    // The unsigned row is tested before it is decremented, so the loop ends after row 0 instead of
    // wrapping round.
    for (std::uint32_t row = height; row-- > 0;)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* rgb = &topDown.rgb[(row * width + x) * 3];
            dib.insert(dib.end(), {rgb[2], rgb[1], rgb[0], 0xff});
        }
    dib.resize(dib.size() + maskRow * height, 0); // every pixel shows its colour
    return dib;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    // Built on the first call. Entry n is the result of passing the byte n through eight
    // single-bit steps, lowest bit first, so the loop below can take a whole byte at a time.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        // Reducing at every byte keeps both sums below 65521, so neither overflows and each fits
        // its 16 bits of the result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putChunk(std::vector<std::uint8_t>& png, const char* type,
              const std::vector<std::uint8_t>& body) {
    put32be(png, static_cast<std::uint32_t>(body.size()));
    // Marks the place after the length, because the checksum covers the type and the body only. An
    // empty body, as in IEND, still gets the checksum of its type.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32be(png, crc32(&png[start], png.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& data) {
    // A stored block's length has 16 bits, so longer data is split: the 196864 row bytes of a
    // 256-pixel picture make three full blocks and one of 259.
    constexpr std::size_t maxBlock = 65535;
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // Runs once even for empty data, since the stream needs a block marked as final.
    do {
        const std::size_t n = std::min(maxBlock, data.size() - at);
        out.push_back(at + n == data.size() ? 1 : 0); // BFINAL, BTYPE 00
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length again with its bits inverted, which the format requires as a check on the
        // first copy.
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
        at += n;
    } while (at < data.size());
    put32be(out, adler32(data));
    return out;
}

} // namespace

RgbImage renderIcon(const BakedScene& baked, int size) {
    PreviewStats stats;
    const RgbImage big = renderPreview(baked, iconView(size), stats);
    RgbImage icon;
    icon.width = icon.height = size;
    icon.rgb.resize(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < supersample; ++j)
                    for (int i = 0; i < supersample; ++i) {
                        // The preview's first row is its bottom.
                        const int row = big.height - 1 - (y * supersample + j);
                        sum += big.rgb[(static_cast<std::size_t>(row) * big.width +
                                        x * supersample + i) *
                                           3 +
                                       c];
                    }
                // Adding half the divisor rounds to the nearest value: a sum of 24 gives (24 + 8)
                // / 16 = 2. The largest sum, 16 x 255 = 4080, gives 255, so the result fits a
                // byte.
                icon.rgb[(static_cast<std::size_t>(y) * size + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + supersample * supersample / 2) /
                                              (supersample * supersample));
            }
    return icon;
}

std::vector<std::uint8_t> encodePng(const RgbImage& topDown) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32be(header, static_cast<std::uint32_t>(topDown.width));
    put32be(header, static_cast<std::uint32_t>(topDown.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    std::vector<std::uint8_t> rows;
    const std::size_t stride = static_cast<std::size_t>(topDown.width) * 3;
    for (int y = 0; y < topDown.height; ++y) {
        // The filter byte comes before each row's pixels, so a row takes stride + 1 bytes in the
        // stream.
        rows.push_back(0); // filter type None
        const auto row = topDown.rgb.begin() + static_cast<std::ptrdiff_t>(y * stride);
        rows.insert(rows.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    putChunk(png, "IDAT", zlibStored(rows));
    putChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> encodeWindowIcon(const std::vector<RgbImage>& topDown) {
    std::vector<std::uint8_t> words;
    for (const RgbImage& image : topDown) {
        put32le(words, static_cast<std::uint32_t>(image.width));
        put32le(words, static_cast<std::uint32_t>(image.height));
        // The pictures hold no alpha, so each word is made opaque here; a pure red pixel is stored
        // as the bytes 00 00 ff ff.
        for (std::size_t k = 0; k + 2 < image.rgb.size(); k += 3)
            put32le(words, 0xff000000u | std::uint32_t(image.rgb[k]) << 16 |
                               std::uint32_t(image.rgb[k + 1]) << 8 | image.rgb[k + 2]);
    }
    return words;
}

std::vector<std::uint8_t> encodeIco(const std::vector<RgbImage>& topDown) {
    std::vector<std::uint8_t> ico;
    put16le(ico, 0); // reserved
    put16le(ico, 1); // an icon, not a cursor
    put16le(ico, static_cast<std::uint16_t>(topDown.size()));
    // Collected apart, because all the entries must come before the first picture's data.
    std::vector<std::uint8_t> images;
    // The first picture starts after the directory and all its entries: with four pictures, at 6 +
    // 4 x 16 = 70.
    std::uint32_t offset =
        icoDirectorySize + icoEntrySize * static_cast<std::uint32_t>(topDown.size());
    for (const RgbImage& image : topDown) {
        // Windows reads pictures of 256 pixels as PNG; a size byte of 0 means 256.
        const bool large = image.width >= 256;
        const std::vector<std::uint8_t> dib = large ? encodePng(image) : iconDib(image);
        ico.push_back(static_cast<std::uint8_t>(image.width & 0xff));
        ico.push_back(static_cast<std::uint8_t>(image.height & 0xff));
        ico.push_back(0); // no palette
        ico.push_back(0); // reserved
        put16le(ico, 1);  // planes
        put16le(ico, 32); // bits per pixel
        put32le(ico, static_cast<std::uint32_t>(dib.size()));
        put32le(ico, offset);
        // The next picture follows directly: a 16-pixel DIB takes 40 + 1024 + 64 = 1128 bytes, so
        // one after it starts at 70 + 1128 = 1198.
        offset += static_cast<std::uint32_t>(dib.size());
        images.insert(images.end(), dib.begin(), dib.end());
    }
    ico.insert(ico.end(), images.begin(), images.end());
    return ico;
}

void writeIcons(const BakedScene& baked, const std::string& folder) {
    std::vector<RgbImage> icons;
    for (int size : iconSizes) {
        icons.push_back(renderIcon(baked, size));
        writeBakedFile(folder + "/quor-" + std::to_string(size) + ".png", encodePng(icons.back()));
    }
    writeBakedFile(folder + "/quor-icon.argb", encodeWindowIcon(icons));
    // Added only after the window icon's words are written, so that those hold just the sizes in
    // iconSizes.
    icons.push_back(renderIcon(baked, largeIconSize));
    writeBakedFile(folder + "/quor.ico", encodeIco(icons));
}
