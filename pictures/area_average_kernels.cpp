#include "pictures/area_average_kernels.h"

#include <algorithm>

namespace moyuan::area_average {

namespace {

// The loops over a source row run in blocks of a fixed length, which compilers turn into
// vector code (where the target has it) even when they do not vectorize loops of unknown
// length. A block's sums of whole rows stay in 16 bits, so at most this many rows go into
// one; weights fit 16 bits too.
constexpr std::size_t kBlock = 16;
constexpr int kRowsPerPass = 257;

// sums := (add ? sums : 0) + wholeWeight x (the whole rows added up)
//         [+ firstWeight x first + lastWeight x last, with edges], for the n bytes of a row.
template <bool add, bool edges>
void sumColumns(std::uint32_t* __restrict sums, const std::uint8_t* const* whole, int count,
                std::uint16_t wholeWeight, const std::uint8_t* __restrict first,
                std::uint16_t firstWeight, const std::uint8_t* __restrict last,
                std::uint16_t lastWeight, std::size_t n) {
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock) {
        std::uint16_t column[kBlock] = {};
        for (int r = 0; r < count; ++r) {
            const std::uint8_t* __restrict row = whole[r] + k;
            for (std::size_t j = 0; j < kBlock; ++j) column[j] = static_cast<std::uint16_t>(column[j] + row[j]);
        }
        for (std::size_t j = 0; j < kBlock; ++j) {
            std::uint32_t sum = (add ? sums[k + j] : 0u) + std::uint32_t{wholeWeight} * column[j];
            if constexpr (edges)
                sum += std::uint32_t{firstWeight} * static_cast<std::uint16_t>(first[k + j]) +
                       std::uint32_t{lastWeight} * static_cast<std::uint16_t>(last[k + j]);
            sums[k + j] = sum;
        }
    }
    for (; k < n; ++k) {
        std::uint32_t column = 0;
        for (int r = 0; r < count; ++r) column += whole[r][k];
        std::uint32_t sum = (add ? sums[k] : 0u) + std::uint32_t{wholeWeight} * column;
        if constexpr (edges) sum += std::uint32_t{firstWeight} * first[k] + std::uint32_t{lastWeight} * last[k];
        sums[k] = sum;
    }
}

// sum / total rounded to nearest, halves up. A picture has at most 2^28 pixels, so the
// total is below 2^28 and a mean that is not exactly a half lies at least 2^-29 from one,
// while the floating-point product is off by less than 2^-40: a nudge of 1e-10 settles the
// halves upwards and moves nothing else across.
struct RoundedMean {
    double inverse;
    explicit RoundedMean(std::uint64_t total) : inverse(1.0 / static_cast<double>(total)) {}
    std::uint8_t operator()(std::uint64_t sum) const {
        return static_cast<std::uint8_t>(
            static_cast<std::int32_t>(static_cast<double>(static_cast<std::int64_t>(sum)) * inverse + (0.5 + 1e-10)));
    }
};

#ifdef MOYUAN_X86_KERNELS
bool cpuHas(bool sse41) {
    __builtin_cpu_init();
    return sse41 ? __builtin_cpu_supports("sse4.1") : __builtin_cpu_supports("sse2");
}
#endif

} // namespace

void plainRowSums(std::uint32_t* sums, const RowSet& rows, std::size_t n) {
    const auto wholeWeight = static_cast<std::uint16_t>(rows.wholeWeight);
    sumColumns<false, true>(sums, rows.whole, std::min(rows.count, kRowsPerPass), wholeWeight, rows.first,
                            static_cast<std::uint16_t>(rows.firstWeight), rows.last,
                            static_cast<std::uint16_t>(rows.lastWeight), n);
    for (int from = kRowsPerPass; from < rows.count; from += kRowsPerPass)
        sumColumns<true, false>(sums, rows.whole + from, std::min(rows.count - from, kRowsPerPass), wholeWeight,
                                nullptr, 0, nullptr, 0, n);
}

void plainColumns(const std::uint32_t* sums, const ColumnPlan& plan, std::uint8_t* out) {
    // Each column's sum, its rows weighed by their heights, is at most 255 x H < 2^24.
    const std::uint64_t w = plan.innerWeight;
    const RoundedMean mean(plan.total);
    const std::size_t bpp = static_cast<std::size_t>(plan.layout.bytesPerPixel);
    const std::size_t red = static_cast<std::size_t>(plan.layout.red);
    const std::size_t green = static_cast<std::size_t>(plan.layout.green);
    const std::size_t blue = static_cast<std::size_t>(plan.layout.blue);
    for (const Span& s : plan.spans) {
        const std::uint32_t* first = sums + static_cast<std::size_t>(s.first) * bpp;
        std::uint64_t r = std::uint64_t{s.firstWeight} * first[red];
        std::uint64_t g = std::uint64_t{s.firstWeight} * first[green];
        std::uint64_t b = std::uint64_t{s.firstWeight} * first[blue];
        if (s.last > s.first) {
            std::uint64_t inR = 0, inG = 0, inB = 0;
            const std::uint32_t* last = sums + static_cast<std::size_t>(s.last) * bpp;
            if (plan.shortSpans) {
                // Four lanes at a time (the fourth is the next pixel's first byte or the
                // unused one, and is not looked at): at most 64 columns of at most 255 x H
                // each stay below 2^32.
                std::uint32_t lanes[4] = {0, 0, 0, 0};
                for (const std::uint32_t* p = first + bpp; p < last; p += bpp)
                    for (std::size_t c = 0; c < 4; ++c) lanes[c] += p[c];
                inR = lanes[red];
                inG = lanes[green];
                inB = lanes[blue];
            } else {
                for (const std::uint32_t* p = first + bpp; p < last; p += bpp) {
                    inR += p[red];
                    inG += p[green];
                    inB += p[blue];
                }
            }
            r += w * inR + std::uint64_t{s.lastWeight} * last[red];
            g += w * inG + std::uint64_t{s.lastWeight} * last[green];
            b += w * inB + std::uint64_t{s.lastWeight} * last[blue];
        }
        out[0] = mean(r);
        out[1] = mean(g);
        out[2] = mean(b);
        out[3] = 255;
        out += 4;
    }
}

Kernels chooseKernels(int sourceWidth, int sourceHeight, int targetHeight, const PixelLayout& layout,
                      bool fastest) {
    Kernels kernels{plainRowSums, plainColumns};
#ifdef MOYUAN_X86_KERNELS
    if (!fastest) return kernels;
    // A target row takes in at most ceil(H / h) whole rows; weights are at most h.
    const int wholeRows = (sourceHeight + targetHeight - 1) / targetHeight;
    if (wholeRows <= 128 && targetHeight <= 32767 && cpuHas(false)) kernels.rowSums = sse2RowSums;
    const std::uint64_t largestSum = 255ull * static_cast<std::uint64_t>(sourceWidth) *
                                     static_cast<std::uint64_t>(sourceHeight);
    const bool colourOrder = (layout.red == 2 && layout.green == 1 && layout.blue == 0) ||
                             (layout.red == 0 && layout.green == 1 && layout.blue == 2);
    if (largestSum < (1ull << 31) && (layout.bytesPerPixel == 3 || layout.bytesPerPixel == 4) &&
        colourOrder && cpuHas(true))
        kernels.columns = sse41Columns;
#else
    (void)sourceWidth, (void)sourceHeight, (void)targetHeight, (void)layout, (void)fastest;
#endif
    return kernels;
}

} // namespace moyuan::area_average
