// An area of a picture as a picture of its own: what a capture of that area of the screen the
// picture shows gives.
#pragma once

#include <cstring>

#include "pictures/little_endian.h"
#include "pictures/picture_bytes.h"
#include "runtime/form_definition.h"

namespace moyuan::testing_support {

// The area (within the picture) of a 24-bit bottom-up picture; empty where the area is not
// wholly in it.
inline PictureBytes croppedPicture(const PictureBytes& picture, const Bounds& area) {
    if (picture.size() < kBmpPixelOffset) return {};
    const int width = readLeSigned32(picture.data() + 18), height = readLeSigned32(picture.data() + 22);
    if (area.width <= 0 || area.height <= 0 || !holds(Bounds{0, 0, width, height}, area)) return {};
    PictureBytes out = makePictureBytes(area.width, area.height);
    for (int row = 0; row < area.height; ++row) {
        // Rows bottom-up in both: the area's bottom row first.
        const int y = area.top + area.height - 1 - row;
        const std::uint8_t* from = picture.data() + kBmpPixelOffset + bmpStride(width) * (height - 1 - y) + area.left * 3;
        std::uint8_t* to = pictureRows(out).data() + bmpStride(area.width) * row;
        std::memcpy(to, from, static_cast<std::size_t>(area.width) * 3);
        std::memset(to + area.width * 3, 0, bmpStride(area.width) - area.width * 3);
    }
    return out;
}

} // namespace moyuan::testing_support
