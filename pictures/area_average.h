// Reducing a picture by area averaging: each pixel of the smaller picture is the mean of the
// part of the larger one that it covers, the source pixels cut by its edges weighed by the
// part of them that lies inside. The source is read once, row by row from the top, and never
// held whole. Platform-neutral.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures/area_average_kernels.h"
#include "pictures/picture_decode.h"

namespace moyuan {

class AreaAverage {
public:
    // Source row y (0 at the top): sourceWidth pixels in the layout given. Refers to the
    // callable it is made from, which outlives the reduction; one plain call per row.
    class RowSource {
    public:
        template <typename F>
        RowSource(const F& f) // NOLINT(google-explicit-constructor): lambdas convert
            : callable_(&f), call_([](const void* c, int y) -> const std::uint8_t* { return (*static_cast<const F*>(c))(y); }) {}
        const std::uint8_t* operator()(int y) const { return call_(callable_, y); }

    private:
        const void* callable_;
        const std::uint8_t* (*call_)(const void*, int);
    };

    // Which loops do the sums: the fastest the processor runs, or the plain ones everywhere
    // (the tests hold both to the same results).
    enum class Kernels { fastest, plain };

    // Each target side lies between 1 and the source's side, which is at most 65535 (a
    // picture of at most kMaxPicturePixels); a side of equal length is copied as it is.
    AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                PixelLayout layout, Kernels kernels = Kernels::fastest);

    // How many source rows are in use at once: a source that makes its rows on the way
    // (rather than pointing into a picture) must keep this many alive.
    int rowsInUse() const { return rowsInUse_; }

    // The reduced picture, opaque. Asks for each source row once, top row first.
    Image reduce(RowSource rowAt);

private:
    int sourceHeight_, targetWidth_, targetHeight_;
    std::size_t rowBytes_;
    int rowsInUse_;
    area_average::ColumnPlan columns_;
    area_average::RowSumsKernel sumRows_;
    area_average::ColumnsKernel reduceColumns_;
    // The current target row's sum per byte of a source row, each source row weighed by the
    // part of it that lies inside (a few spare zeros behind, for reads of whole pixels); and
    // a row of zeros for a part that is missing.
    std::vector<std::uint32_t> sums_;
    std::vector<std::uint8_t> zeros_;
};

} // namespace moyuan
