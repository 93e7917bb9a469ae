#include "runtime/portable/balloon_composition.h"

#include <cstddef>
#include <vector>

#include "pictures/colour_blend.h"

namespace moyuan {

namespace {

std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Alphas here are of 255 x 255: the balloon's own times the shadow's or the body's.
constexpr std::uint32_t kFullAlpha = 255 * 255;

// `over` laid over `under` at `alpha`, opaque; nothing at all where alpha is 0.
std::uint32_t blendOpaque(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
    if (alpha == 0) return 0;
    std::uint32_t result = 0xFF000000;
    for (const int shift : {0, 8, 16})
        result |= std::uint32_t{blendChannel(channel(over, shift), channel(under, shift), alpha,
                                             kFullAlpha)}
                  << shift;
    return result;
}

// The box blur is done in two passes: first the count of shadow pixels in each row's stretch
// of the blur's width, which these are; then those counts summed down each column's stretch.
std::vector<int> shadowRowCounts(const BalloonShape& shape, const BalloonMeasures& m) {
    std::vector<int> counts;
    counts.reserve(static_cast<std::size_t>(shape.width) * shape.height);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            int n = 0;
            for (int dx = -m.blurReach; dx <= m.blurReach; ++dx)
                n += shape.covers(x + dx - m.shadowDx, y - m.shadowDy) ? 1 : 0;
            counts.push_back(n);
        }
    return counts;
}

// How many of the blur's square of pixels around (x, y) the moved shape covers.
int shadowCount(const std::vector<int>& rowCounts, const BalloonShape& shape,
                const BalloonMeasures& m, int x, int y) {
    int n = 0;
    for (int dy = -m.blurReach; dy <= m.blurReach; ++dy)
        if (y + dy >= 0 && y + dy < shape.height)
            n += rowCounts[static_cast<std::size_t>(y + dy) * shape.width + x];
    return n;
}

// Calls paint(i, colour, alpha) for each pixel of the balloon, row by row: the colour the
// pixel lays over the screen and its alpha, of 255 x 255.
template <typename Paint>
void forEachBalloonPixel(const BalloonShape& shape, const BalloonMeasures& measures, const BalloonInk& ink,
                         std::span<const std::uint32_t> painted, Paint paint) {
    const std::vector<int> rowCounts = shadowRowCounts(shape, measures);
    // 64 bits: at the largest scales the blur's area times the alphas passes 2^31.
    const std::int64_t blurArea = std::int64_t{measures.blur()} * measures.blur();
    const std::int64_t shadowDarkness = std::int64_t{255} * ink.shadowPercent * ink.opacity;
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * shape.width + x;
            if (shape.covers(x, y)) {
                const bool edge = !shape.covers(x - 1, y) || !shape.covers(x + 1, y) ||
                                  !shape.covers(x, y - 1) || !shape.covers(x, y + 1);
                paint(i, edge ? ink.border : painted[i], std::uint32_t{255} * ink.opacity);
            } else {
                // The shadow is black; its alpha is the share of the blur it covers.
                const int n = shadowCount(rowCounts, shape, measures, x, y);
                const auto alpha = static_cast<std::uint32_t>(
                    (shadowDarkness * n + 50 * blurArea) / (100 * blurArea));
                paint(i, 0, alpha);
            }
        }
}

// A colour channel times an alpha of 255 x 255, to the nearest of 255.
std::uint32_t premultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return (channel * alpha + kFullAlpha / 2) / kFullAlpha;
}

} // namespace

void composeBalloon(const BalloonShape& shape, const BalloonMeasures& measures,
                    const BalloonInk& ink, std::span<const std::uint32_t> painted,
                    std::span<const std::uint32_t> beneath, std::span<std::uint32_t> out) {
    forEachBalloonPixel(shape, measures, ink, painted, [&](std::size_t i, std::uint32_t colour, std::uint32_t alpha) {
        out[i] = blendOpaque(colour, beneath[i], alpha);
    });
}

void composeBalloonTranslucent(const BalloonShape& shape, const BalloonMeasures& measures,
                               const BalloonInk& ink, std::span<const std::uint32_t> painted,
                               std::span<std::uint32_t> out) {
    forEachBalloonPixel(shape, measures, ink, painted, [&](std::size_t i, std::uint32_t colour, std::uint32_t alpha) {
        std::uint32_t pixel = premultiplied(255, alpha) << 24;
        for (const int shift : {0, 8, 16}) pixel |= premultiplied(channel(colour, shift), alpha) << shift;
        out[i] = pixel;
    });
}

} // namespace moyuan
