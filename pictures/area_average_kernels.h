// The inner loops of the area average (pictures/area_average.h): the weighed sums of the
// source rows that make one target row, byte by byte, and the rounded means of its target
// columns. Plain loops that the compiler vectorises as far as it can, and, on x86 processors
// that have them, SSE2 and SSE4.1 loops chosen at run time. Platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace moyuan {

// Where the colours of a pixel lie in a source row.
struct PixelLayout {
    int bytesPerPixel;
    int red, green, blue; // byte offsets within a pixel
};
inline constexpr PixelLayout kBgr24{3, 2, 1, 0};
inline constexpr PixelLayout kBgrx32{4, 2, 1, 0};
inline constexpr PixelLayout kRgba32{4, 0, 1, 2};

namespace area_average {

// The source rows of one target row: those wholly inside it, all of the same weight, and
// the two cut by its edges with the parts of them inside (a missing one is a row of zeros
// with weight 0).
struct RowSet {
    const std::uint8_t* const* whole;
    int count;
    std::uint32_t wholeWeight;
    const std::uint8_t* first;
    std::uint32_t firstWeight;
    const std::uint8_t* last;
    std::uint32_t lastWeight;
};

// sums[k] := wholeWeight x (byte k of the whole rows added up) + firstWeight x first[k]
//            + lastWeight x last[k], for k < n.
using RowSumsKernel = void (*)(std::uint32_t* sums, const RowSet& rows, std::size_t n);

// The source columns that meet a target column: the first and the last with the part of
// them inside it; the columns between lie wholly inside, each weighing innerWeight.
struct Span {
    int first, last;
    std::uint32_t firstWeight, lastWeight;
};

struct ColumnPlan {
    std::vector<Span> spans; // one a target column
    // Each target column's first weight four times, then its last weight four times (0 when
    // the column lies within one source column), ready to be loaded as vectors.
    std::vector<std::uint32_t> edgeWeights;
    std::uint32_t innerWeight;
    // The sum of all weights of one target pixel (source width x source height): a mean is
    // a weighed sum divided by it.
    std::uint64_t total;
    PixelLayout layout;
    bool shortSpans; // no target column spans more than 64 source columns
};

// Writes one target row as red, green, blue, 255 from the row sums of its source rows.
// Reads up to 4 sums beyond the last pixel's bytes (the caller keeps them 0).
using ColumnsKernel = void (*)(const std::uint32_t* sums, const ColumnPlan& plan, std::uint8_t* rgba);

struct Kernels {
    RowSumsKernel rowSums;
    ColumnsKernel columns;
};

// The kernels for reducing sourceWidth x sourceHeight to a target targetHeight rows high:
// the fastest that the processor runs and that hold their sums exactly at these sizes, or
// the plain ones.
Kernels chooseKernels(int sourceWidth, int sourceHeight, int targetHeight, const PixelLayout& layout,
                      bool fastest);

// The plain kernels, which work at every size and in every layout.
void plainRowSums(std::uint32_t* sums, const RowSet& rows, std::size_t n);
void plainColumns(const std::uint32_t* sums, const ColumnPlan& plan, std::uint8_t* rgba);

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MOYUAN_X86_KERNELS 1
// At most 128 whole rows, every weight at most 32767 (16-bit signed multiplications).
void sse2RowSums(std::uint32_t* sums, const RowSet& rows, std::size_t n);
// Every weighed sum of a target pixel below 2^31 (255 x total), three or four bytes a pixel
// with the colours in the order blue, green, red or red, green, blue.
void sse41Columns(const std::uint32_t* sums, const ColumnPlan& plan, std::uint8_t* rgba);
#endif

} // namespace area_average
} // namespace moyuan
