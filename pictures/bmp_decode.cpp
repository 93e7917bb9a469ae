#include "pictures/bmp_decode.h"

#include "pictures/decoded_image.h"
#include "pictures/little_endian.h"
#include "pictures/picture_bytes.h"

namespace moyuan {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

} // namespace

bool isBmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<BmpRows> readBmpRows(std::span<const std::uint8_t> bytes) {
    // The file header and the info header's own size field.
    if (bytes.size() < kBmpFileHeaderSize + 4) return std::nullopt;
    const std::uint8_t* file = bytes.data();
    const std::uint64_t pixelOffset = readLe32(file + 10);
    const std::uint8_t* info = file + kBmpFileHeaderSize;
    const std::uint64_t infoSize = readLe32(info);

    // The 12-byte core header of old OS/2 pictures is not read; anything from the 40-byte
    // header up (the 52, 56, 108 and 124-byte versions) starts with the same fields.
    if (infoSize < kBmpInfoHeaderSize) return std::nullopt;
    if (kBmpFileHeaderSize + infoSize > bytes.size()) return std::nullopt;

    const std::int64_t width = readLeSigned32(info + 4);
    const std::int64_t signedHeight = readLeSigned32(info + 8);
    const std::uint32_t planes = readLe16(info + 12);
    const std::uint32_t bitsPerPixel = readLe16(info + 14);
    const std::uint32_t compression = readLe32(info + 16);

    if (planes != 1) return std::nullopt;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;

    // A negative height stores the rows top-down; the magnitude of the smallest 32-bit value
    // still fits the 64-bit height.
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -signedHeight : signedHeight;
    if (!acceptableSize(width, height)) return std::nullopt;

    // With BI_BITFIELDS the three colour masks follow the 40-byte header (they are part of
    // the larger headers); only the usual 8-8-8 layout is read. An alpha mask is present in
    // headers of 56 bytes and up; it is used when it names the fourth byte.
    std::uint64_t headersEnd = kBmpFileHeaderSize + infoSize;
    bool useAlpha = false;
    if (compression == kBiBitfields) {
        if (bitsPerPixel != 32) return std::nullopt;
        const std::uint64_t masksEnd = kBmpFileHeaderSize + kBmpInfoHeaderSize + 12;
        if (masksEnd > bytes.size()) return std::nullopt;
        if (readLe32(info + 40) != 0x00FF0000u || readLe32(info + 44) != 0x0000FF00u ||
            readLe32(info + 48) != 0x000000FFu)
            return std::nullopt;
        if (infoSize >= 56) {
            const std::uint32_t alphaMask = readLe32(info + 52);
            if (alphaMask != 0 && alphaMask != 0xFF000000u) return std::nullopt;
            useAlpha = alphaMask == 0xFF000000u;
        }
        if (headersEnd < masksEnd) headersEnd = masksEnd;
    } else if (compression != kBiRgb) {
        return std::nullopt;
    }

    // The pixel rows lie behind the headers, and all of them lie inside the file.
    const std::uint64_t stride = bmpStride(static_cast<int>(width), static_cast<int>(bitsPerPixel));
    const std::uint64_t rowsSize = stride * static_cast<std::uint64_t>(height);
    if (pixelOffset < headersEnd || pixelOffset > bytes.size()) return std::nullopt;
    if (rowsSize > bytes.size() - pixelOffset) return std::nullopt;

    return BmpRows{static_cast<int>(width), static_cast<int>(height), topDown, bitsPerPixel / 8,
                   useAlpha, file + pixelOffset, static_cast<std::size_t>(stride)};
}

void bmpRowToRgba(const BmpRows& bmp, int y, std::uint8_t* dst) {
    const std::uint8_t* src = bmp.row(y);
    for (int x = 0; x < bmp.width; ++x, src += bmp.pixelBytes, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = bmp.useAlpha ? src[3] : 0xFF;
    }
}

// Every size is known to be backed by bytes of the file once the rows are found: only then
// is memory taken, and a picture too big for it is no picture.
std::optional<Image> bmpImage(const BmpRows& bmp) {
    std::optional<Image> image = blankImage(bmp.width, bmp.height);
    if (!image) return std::nullopt;
    for (int y = 0; y < bmp.height; ++y)
        bmpRowToRgba(bmp, y, image->rgba.data() + static_cast<std::size_t>(y) * bmp.width * 4);
    return image;
}

std::optional<Image> decodeBmp(std::span<const std::uint8_t> bytes) {
    const std::optional<BmpRows> bmp = readBmpRows(bytes);
    if (!bmp) return std::nullopt;
    return bmpImage(*bmp);
}

} // namespace moyuan
