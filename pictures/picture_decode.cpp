#include "pictures/picture_decode.h"

#include <algorithm>
#include <cstddef>

#include "pictures/area_average.h"
#include "pictures/bmp_decode.h"
#include "pictures/colour_blend.h"
#include "pictures/decoded_image.h"
#include "pictures/png_decode.h"

namespace moyuan {

namespace {

void blendPixels(std::uint8_t* rgba, std::size_t pixels, std::uint8_t bgRed, std::uint8_t bgGreen,
                 std::uint8_t bgBlue) {
    for (std::uint8_t* p = rgba; p < rgba + pixels * 4; p += 4) {
        const std::uint32_t alpha = p[3];
        if (alpha == 255) continue;
        p[0] = blendChannel(p[0], bgRed, alpha);
        p[1] = blendChannel(p[1], bgGreen, alpha);
        p[2] = blendChannel(p[2], bgBlue, alpha);
        p[3] = 255;
    }
}

} // namespace

// The format is told by its first bytes alone; bytes of neither are no picture.
std::optional<Image> decodePicture(std::span<const std::uint8_t> bytes) {
    if (isBmp(bytes)) return decodeBmp(bytes);
    if (isPng(bytes)) return decodePng(bytes);
    return std::nullopt;
}

std::optional<Image> decodePictureWithin(std::span<const std::uint8_t> bytes, int maxWidth,
                                         int maxHeight, std::uint8_t bgRed, std::uint8_t bgGreen,
                                         std::uint8_t bgBlue, const std::function<bool()>& mayAverage) {
    maxWidth = std::max(maxWidth, 1);
    maxHeight = std::max(maxHeight, 1);
    const auto fits = [&](int width, int height) {
        return (width <= maxWidth && height <= maxHeight) || (mayAverage && !mayAverage());
    };

    if (isBmp(bytes)) {
        const std::optional<BmpRows> bmp = readBmpRows(bytes);
        if (!bmp) return std::nullopt;
        if (fits(bmp->width, bmp->height)) {
            std::optional<Image> image = bmpImage(*bmp);
            if (image) blendOver(*image, bgRed, bgGreen, bgBlue);
            return image;
        }
        // Straight from the file's rows; translucent ones are blended into a few rows of
        // their own on the way.
        AreaAverage average(bmp->width, bmp->height, std::min(bmp->width, maxWidth),
                            std::min(bmp->height, maxHeight),
                            bmp->useAlpha ? kRgba32 : bmp->pixelBytes == 3 ? kBgr24 : kBgrx32);
        if (!bmp->useAlpha) return average.reduce([&](int y) { return bmp->row(y); });
        std::optional<Image> blended = blankImage(bmp->width, average.rowsInUse());
        if (!blended) return std::nullopt;
        return average.reduce([&](int y) {
            std::uint8_t* slot = blended->rgba.data() +
                                 static_cast<std::size_t>(y % average.rowsInUse()) * bmp->width * 4;
            bmpRowToRgba(*bmp, y, slot);
            blendPixels(slot, static_cast<std::size_t>(bmp->width), bgRed, bgGreen, bgBlue);
            return static_cast<const std::uint8_t*>(slot);
        });
    }

    // A PNG is decoded whole, blended, and then reduced.
    std::optional<Image> image = decodePicture(bytes);
    if (!image) return std::nullopt;
    blendOver(*image, bgRed, bgGreen, bgBlue);
    if (fits(image->width, image->height)) return image;
    AreaAverage average(image->width, image->height, std::min(image->width, maxWidth),
                        std::min(image->height, maxHeight), kRgba32);
    return average.reduce([&](int y) {
        return static_cast<const std::uint8_t*>(image->rgba.data() + static_cast<std::size_t>(y) * image->width * 4);
    });
}

void blendOver(Image& image, std::uint8_t bgRed, std::uint8_t bgGreen, std::uint8_t bgBlue) {
    blendPixels(image.rgba.data(), image.rgba.size() / 4, bgRed, bgGreen, bgBlue);
}

} // namespace moyuan
