// Reducing a picture by area averaging: each pixel of the smaller picture is the mean of the
// part of the larger one that it covers, the source pixels cut by its edges weighed by the
// part of them that lies inside. The source comes in row by row, top row first, so it is
// read once and never held whole. Platform-neutral.
#pragma once

#include <cstdint>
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
    // Each target side lies between 1 and the source's side; a side of equal length is
    // copied as it is.
    AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                PixelLayout layout);

    // The next source row: sourceWidth pixels in the layout given, top row first.
    void addRow(const std::uint8_t* row);

    // The reduced picture, opaque, once all source rows are in.
    Image take() { return std::move(target_); }

private:
    // Weight of a column at either end of a target column's span; the columns between
    // them cover a whole source pixel each.
    struct Span {
        int first, last;
        std::uint32_t firstWeight, lastWeight;
    };
    void addWholeRows();
    void finishTargetRow();

    // Sums of 16 bits hold this many rows of bytes.
    static constexpr int kMaxWholeRows = 257;

    int sourceWidth_, sourceHeight_;
    PixelLayout layout_;
    std::size_t rowBytes_;
    // Lengths in a common unit: a source row is targetHeight units high and a target row
    // sourceHeight units; likewise for columns.
    std::uint64_t sourceRow_ = 0; // the next row to come
    int targetRow_ = 0;
    std::vector<Span> spans_;
    // Per byte of a source row: the plain sum of the last rows that lie wholly inside the
    // current target row, and the weighed sum of all rows so far of the current target row.
    std::vector<std::uint16_t> whole_;
    int wholeRows_ = 0;
    std::vector<std::uint32_t> sums_;
    Image target_;
};

} // namespace moyuan
