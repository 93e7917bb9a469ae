// The byte layout of every picture the program handles: a complete uncompressed 24-bit BMP
// file image, rows bottom-up, each row padded with zero bytes to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pictures/picture_allocator.h"
#include "pictures/little_endian.h" // the header fields

namespace moyuan {

// The whole image of an uncompressed 24-bit bottom-up BMP file; empty means "no picture".
// Sizing one leaves the new bytes as they come, so a screen-sized picture is not zero-filled
// before its rows are written: whoever sizes one writes every byte (makePictureBytes).
using PictureBytes = std::vector<std::uint8_t, PictureAllocator<std::uint8_t>>;

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;
inline constexpr std::size_t kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize;

// Bytes per row of a BMP W pixels wide (24 bits a pixel unless said): its bits rounded up
// to a multiple of 4 bytes. The sizes are 64-bit in every build, so no width or height can
// make them wrap around.
constexpr std::uint64_t bmpStride(int width, int bitsPerPixel = 24) {
    return ((static_cast<std::uint64_t>(bitsPerPixel) * static_cast<std::uint64_t>(width) + 31) / 32) * 4;
}

// The length of the whole picture: 54 + stride x H.
constexpr std::uint64_t pictureBytesSize(int width, int height) {
    return kBmpPixelOffset + bmpStride(width) * static_cast<std::uint64_t>(height);
}

// Allocates the final buffer once with both headers filled in and each row's padding zeroed,
// ready for a reader to write the pixels straight behind the header, every one of them (they
// are not zero-filled first); pictureRows() gives the row area. Gives the empty picture,
// without ending the program, when the width or height is not positive, when the picture is
// larger than the file header's 32-bit size field or the address space can hold, or when the
// memory cannot be had.
// With a picture memory, the bytes go into its blocks (see PictureMemory).
PictureBytes makePictureBytes(int width, int height, std::shared_ptr<PictureMemory> memory = nullptr);

// The pixel rows of a picture made by makePictureBytes, bottom row first.
std::span<std::uint8_t> pictureRows(PictureBytes& picture);

} // namespace moyuan
