#include "runtime/area_average.h"

#include <algorithm>
#include <cstring>

namespace moyuan {

namespace {

// The loops over a whole source row run in blocks of a fixed length, which compilers turn
// into vector code even where they do not vectorize loops of unknown length. Weights fit 16
// bits, so each product is a 16 x 16-bit one.
constexpr std::size_t kBlock = 16;

void addRowTo(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row, std::size_t n) {
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j) sums[k + j] = static_cast<std::uint16_t>(sums[k + j] + row[k + j]);
    for (; k < n; ++k) sums[k] = static_cast<std::uint16_t>(sums[k] + row[k]);
}

template <typename Value>
void addWeighedTo(std::uint32_t* __restrict sums, const Value* __restrict values, std::size_t n,
                  std::uint16_t weight) {
    std::size_t k = 0;
    for (; k + kBlock <= n; k += kBlock)
        for (std::size_t j = 0; j < kBlock; ++j)
            sums[k + j] += std::uint32_t{weight} * static_cast<std::uint16_t>(values[k + j]);
    for (; k < n; ++k) sums[k] += std::uint32_t{weight} * static_cast<std::uint16_t>(values[k]);
}

// sum / total rounded to nearest, halves up. A floating-point product is exact enough
// except within a hair of a half, where integers decide. Sums stay below 2^53.
std::uint8_t roundedMean(std::uint64_t sum, std::uint64_t total, double inverse) {
    const double mean = static_cast<double>(static_cast<std::int64_t>(sum)) * inverse;
    std::uint64_t k = static_cast<std::uint64_t>(mean + 0.5);
    const double fraction = mean - static_cast<double>(static_cast<std::int64_t>(k));
    if (fraction > -0.5 + 1e-6 && fraction < 0.5 - 1e-6) return static_cast<std::uint8_t>(k);
    // k must satisfy k x 2 total <= 2 sum + total < (k + 1) x 2 total.
    const std::uint64_t twice = 2 * sum + total;
    while (k > 0 && k * 2 * total > twice) --k;
    while ((k + 1) * 2 * total <= twice) ++k;
    return static_cast<std::uint8_t>(k);
}

} // namespace

AreaAverage::AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                         PixelLayout layout)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), layout_(layout),
      rowBytes_(static_cast<std::size_t>(sourceWidth) * layout.bytesPerPixel),
      whole_(rowBytes_), sums_(rowBytes_) {
    target_.width = targetWidth;
    target_.height = targetHeight;
    target_.rgba.resize(static_cast<std::size_t>(targetWidth) * targetHeight * 4);

    // Target column i covers [i W, (i + 1) W) in units where a source column is w wide.
    const std::uint64_t w = static_cast<std::uint64_t>(targetWidth);
    const std::uint64_t W = static_cast<std::uint64_t>(sourceWidth);
    spans_.resize(static_cast<std::size_t>(targetWidth));
    for (std::uint64_t i = 0; i < w; ++i) {
        const std::uint64_t start = i * W, end = start + W;
        const std::uint64_t first = start / w, last = (end - 1) / w;
        Span& s = spans_[i];
        s.first = static_cast<int>(first);
        s.last = static_cast<int>(last);
        s.firstWeight = static_cast<std::uint32_t>(std::min((first + 1) * w, end) - start);
        s.lastWeight = static_cast<std::uint32_t>(end - std::max(last * w, start));
    }
}

void AreaAverage::addRow(const std::uint8_t* row) {
    if (targetRow_ >= target_.height) return;
    // Source row y covers [y h, (y + 1) h) in units where a target row is H high; as h <= H
    // it reaches into two target rows at most.
    const std::uint64_t h = static_cast<std::uint64_t>(target_.height);
    const std::uint64_t H = static_cast<std::uint64_t>(sourceHeight_);
    const std::uint64_t start = sourceRow_ * h, end = start + h;
    const std::uint64_t rowEnd = (static_cast<std::uint64_t>(targetRow_) + 1) * H;
    ++sourceRow_;
    if (end <= rowEnd) {
        addRowTo(whole_.data(), row, rowBytes_);
        if (++wholeRows_ == kMaxWholeRows) addWholeRows();
        if (end == rowEnd) finishTargetRow();
        return;
    }
    addWeighedTo(sums_.data(), row, rowBytes_, static_cast<std::uint16_t>(rowEnd - start));
    finishTargetRow();
    addWeighedTo(sums_.data(), row, rowBytes_, static_cast<std::uint16_t>(end - rowEnd));
}

void AreaAverage::addWholeRows() {
    if (wholeRows_ == 0) return;
    addWeighedTo(sums_.data(), whole_.data(), rowBytes_, static_cast<std::uint16_t>(target_.height));
    std::fill(whole_.begin(), whole_.end(), std::uint16_t{0});
    wholeRows_ = 0;
}

void AreaAverage::finishTargetRow() {
    // Each column's sum, weighed by the rows' heights, is at most 255 x H: it fits 32 bits.
    addWholeRows();
    const std::uint64_t w = static_cast<std::uint64_t>(target_.width);
    const std::uint64_t total = static_cast<std::uint64_t>(sourceWidth_) * static_cast<std::uint64_t>(sourceHeight_);
    const double inverse = 1.0 / static_cast<double>(total);
    const std::size_t bpp = static_cast<std::size_t>(layout_.bytesPerPixel);
    const std::uint32_t* sums = sums_.data();
    std::uint8_t* out = target_.rgba.data() + static_cast<std::size_t>(targetRow_) * target_.width * 4;
    for (const Span& s : spans_) {
        const std::uint32_t* first = sums + static_cast<std::size_t>(s.first) * bpp;
        std::uint64_t r = std::uint64_t{s.firstWeight} * first[layout_.red];
        std::uint64_t g = std::uint64_t{s.firstWeight} * first[layout_.green];
        std::uint64_t b = std::uint64_t{s.firstWeight} * first[layout_.blue];
        if (s.last > s.first) {
            std::uint64_t inR = 0, inG = 0, inB = 0;
            const std::uint32_t* last = sums + static_cast<std::size_t>(s.last) * bpp;
            for (const std::uint32_t* p = first + bpp; p < last; p += bpp) {
                inR += p[layout_.red];
                inG += p[layout_.green];
                inB += p[layout_.blue];
            }
            r += w * inR + std::uint64_t{s.lastWeight} * last[layout_.red];
            g += w * inG + std::uint64_t{s.lastWeight} * last[layout_.green];
            b += w * inB + std::uint64_t{s.lastWeight} * last[layout_.blue];
        }
        out[0] = roundedMean(r, total, inverse);
        out[1] = roundedMean(g, total, inverse);
        out[2] = roundedMean(b, total, inverse);
        out[3] = 255;
        out += 4;
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    ++targetRow_;
}

} // namespace moyuan
