// Reducing a picture by area averaging: each pixel of the smaller picture is the mean of the
// part of the larger one that it covers, the source pixels cut by its edges weighed by the
// part of them that lies inside. The source is read once, row by row from the top, and never
// held whole. Platform-neutral.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/picture_decode.h"

namespace moyuan {

// Where the colours of a pixel lie in a source row.
struct PixelLayout {
    int bytesPerPixel;
    int red, green, blue; // byte offsets within a pixel
};
inline constexpr PixelLayout kBgr24{3, 2, 1, 0};
inline constexpr PixelLayout kBgrx32{4, 2, 1, 0};
inline constexpr PixelLayout kRgba32{4, 0, 1, 2};

class AreaAverage {
public:
    // Source row y (0 at the top): sourceWidth pixels in the layout given.
    using RowSource = std::function<const std::uint8_t*(int y)>;

    // Each target side lies between 1 and the source's side, which is at most 65535 (a
    // picture of at most kMaxPicturePixels); a side of equal length is copied as it is.
    AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                PixelLayout layout);

    // How many source rows are in use at once: a source that makes its rows on the way
    // (rather than pointing into a picture) must keep this many alive.
    int rowsInUse() const { return rowsInUse_; }

    // The reduced picture, opaque. Asks for each source row once, top row first.
    Image reduce(const RowSource& rowAt);

private:
    // The source columns that meet a target column: the first and the last with the part
    // of them inside it; the columns between lie wholly inside.
    struct Span {
        int first, last;
        std::uint32_t firstWeight, lastWeight;
    };
    void reduceColumns(int targetRow);

    int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    PixelLayout layout_;
    std::size_t rowBytes_;
    int rowsInUse_;
    bool shortSpans_; // a target column spans at most 64 source columns
    std::vector<Span> spans_;
    // The current target row's sum per byte of a source row, each source row weighed by the
    // part of it that lies inside; and a row of zeros for a part that is missing.
    std::vector<std::uint32_t> sums_;
    std::vector<std::uint8_t> zeros_;
    Image target_;
};

} // namespace moyuan
