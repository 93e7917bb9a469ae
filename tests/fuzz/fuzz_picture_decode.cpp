// libFuzzer entry for the picture decoder: any bytes, as a control could be given them.
// Beyond what the sanitizers catch, a decoded picture must be consistent with its own size,
// and blending it must leave every pixel opaque; decoding it for a small box must succeed
// exactly when decoding it does, at the box's size where it is larger.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pictures/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<moyuan::Image> image = moyuan::decodePicture(std::span(data, size));
    constexpr int kBoxWidth = 7, kBoxHeight = 5;
    const std::optional<moyuan::Image> boxed =
        moyuan::decodePictureWithin(std::span(data, size), kBoxWidth, kBoxHeight, 1, 2, 3);
    if (boxed.has_value() != image.has_value()) std::abort();
    if (!image) return 0;
    if (boxed->width != std::min(image->width, kBoxWidth) ||
        boxed->height != std::min(image->height, kBoxHeight) ||
        boxed->rgba.size() != static_cast<std::size_t>(boxed->width) * boxed->height * 4)
        std::abort();
    for (std::size_t i = 3; i < boxed->rgba.size(); i += 4)
        if (boxed->rgba[i] != 0xFF) std::abort();

    const std::uint64_t pixels =
        static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height);
    if (image->width <= 0 || image->height <= 0 || image->width > moyuan::kMaxPictureSide ||
        image->height > moyuan::kMaxPictureSide || pixels > moyuan::kMaxPicturePixels ||
        image->rgba.size() != pixels * 4)
        std::abort();

    moyuan::blendOver(*image, 0x12, 0x34, 0x56);
    for (std::size_t i = 3; i < image->rgba.size(); i += 4)
        if (image->rgba[i] != 0xFF) std::abort();
    return 0;
}
