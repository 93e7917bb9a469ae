// What the BMP and the PNG decoder share: the sizes a decoded picture may have and the memory
// its pixels go into. Internal to the picture decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "pictures/picture_decode.h"
#include "pictures/picture_memory.h"

namespace moyuan {

// Width and height a control can hold: both positive, neither side above the largest side,
// and no more pixels than the largest picture. Every size check is done in 64 bits, so a
// 32-bit build cannot wrap around.
inline bool acceptableSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxPictureSide || height > kMaxPictureSide) return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
           kMaxPicturePixels;
}

// The decoded picture's pixels, zeroed; nothing when the memory cannot be had, which the
// caller reports as a picture that cannot be decoded.
inline std::optional<Image> blankImage(int width, int height) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    auto rgba = tryAllocatePicture(bytes);
    if (!rgba) return std::nullopt;
    return Image{width, height, std::move(*rgba)};
}

} // namespace moyuan
