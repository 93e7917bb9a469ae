// Reading BMP files: uncompressed 24- and 32-bit pixels behind any header from the 40-byte
// one up, rows bottom-up or top-down. Every size is checked against the file before a pixel
// is read. Internal to the picture decoder; callers use picture_decode.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "pictures/picture_decode.h"

namespace moyuan {

// Where the pixel rows of a BMP lie, once its headers have been checked against its size.
// They point into the file's bytes, which outlive them.
struct BmpRows {
    int width;
    int height;
    bool topDown;
    std::size_t pixelBytes; // 3 or 4
    bool useAlpha;          // the fourth byte is alpha
    const std::uint8_t* pixels;
    std::size_t stride;

    // Row y counted from the top.
    const std::uint8_t* row(int y) const {
        return pixels + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
    }
};

// The bytes start as a BMP file does ("BM"); whether the rest holds one is readBmpRows's call.
bool isBmp(std::span<const std::uint8_t> bytes);

// The rows, or nothing when a header is malformed, unsupported or claims more than the file.
std::optional<BmpRows> readBmpRows(std::span<const std::uint8_t> bytes);

// One row of a BMP as red, green, blue, alpha (opaque unless the fourth byte is alpha).
void bmpRowToRgba(const BmpRows& bmp, int y, std::uint8_t* dst);

// The whole picture; nothing when its memory cannot be had.
std::optional<Image> bmpImage(const BmpRows& bmp);

// readBmpRows, then bmpImage.
std::optional<Image> decodeBmp(std::span<const std::uint8_t> bytes);

} // namespace moyuan
