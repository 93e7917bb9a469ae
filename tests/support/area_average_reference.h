// The area average the plain way, for checking the program's: every target pixel adds up
// each source pixel it overlaps, weighed by the area of the overlap, in exact integers, and
// rounds the mean to nearest, halves up. Slow, and obviously right. Header only: the native
// and the Windows-side tests both use it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pictures/picture_decode.h"

namespace moyuan::test {

// Opaque RGBA of targetWidth x targetHeight from an RGBA source; alpha is not looked at.
inline Image areaAverageReference(const Image& source, int targetWidth, int targetHeight) {
    const std::int64_t W = source.width, H = source.height, w = targetWidth, h = targetHeight;
    // In units where a source pixel is w x h, a target pixel is W x H.
    const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
        return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    Image target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.rgba.resize(static_cast<std::size_t>(targetWidth) * targetHeight * 4);
    const std::int64_t total = W * H;
    for (std::int64_t ty = 0; ty < h; ++ty)
        for (std::int64_t tx = 0; tx < w; ++tx) {
            std::int64_t sum[3] = {0, 0, 0};
            for (std::int64_t y = ty * H / h; y < H && y * h < (ty + 1) * H; ++y) {
                const std::int64_t oy = overlap(y * h, (y + 1) * h, ty * H, (ty + 1) * H);
                for (std::int64_t x = tx * W / w; x < W && x * w < (tx + 1) * W; ++x) {
                    const std::int64_t ox = overlap(x * w, (x + 1) * w, tx * W, (tx + 1) * W);
                    const std::uint8_t* p = source.rgba.data() + static_cast<std::size_t>(y * W + x) * 4;
                    for (int c = 0; c < 3; ++c) sum[c] += ox * oy * p[c];
                }
            }
            std::uint8_t* out = target.rgba.data() + static_cast<std::size_t>(ty * w + tx) * 4;
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((2 * sum[c] + total) / (2 * total));
            out[3] = 255;
        }
    return target;
}

} // namespace moyuan::test
