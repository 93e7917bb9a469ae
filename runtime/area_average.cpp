#include "runtime/area_average.h"

#include <algorithm>

namespace moyuan {

namespace {

// The loops over a source row run in blocks of a fixed length, which compilers turn into
// vector code (where the target has it) even when they do not vectorize loops of unknown
// length. A block's sums of whole rows stay in 16 bits, so at most this many rows go into
// one; weights fit 16 bits too.
constexpr std::size_t kBlock = 16;
constexpr int kRowsPerPass = 257;

// sums := (add ? sums : 0) + wholeWeight x (the whole rows added up) + firstWeight x first
//         + lastWeight x last, for the n bytes of a row.
template <bool add>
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
        for (std::size_t j = 0; j < kBlock; ++j)
            sums[k + j] = (add ? sums[k + j] : 0u) + std::uint32_t{wholeWeight} * column[j] +
                          std::uint32_t{firstWeight} * static_cast<std::uint16_t>(first[k + j]) +
                          std::uint32_t{lastWeight} * static_cast<std::uint16_t>(last[k + j]);
    }
    for (; k < n; ++k) {
        std::uint32_t column = 0;
        for (int r = 0; r < count; ++r) column += whole[r][k];
        sums[k] = (add ? sums[k] : 0u) + std::uint32_t{wholeWeight} * column +
                  std::uint32_t{firstWeight} * first[k] + std::uint32_t{lastWeight} * last[k];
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

} // namespace

AreaAverage::AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                         PixelLayout layout)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), targetWidth_(targetWidth),
      targetHeight_(targetHeight), layout_(layout),
      rowBytes_(static_cast<std::size_t>(sourceWidth) * layout.bytesPerPixel),
      // A target row is H / h source rows high, so it meets at most that many plus two.
      rowsInUse_((sourceHeight - 1) / targetHeight + 2),
      shortSpans_(sourceWidth / targetWidth + 2 <= 64), sums_(rowBytes_), zeros_(rowBytes_) {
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

Image AreaAverage::reduce(const RowSource& rowAt) {
    target_.width = targetWidth_;
    target_.height = targetHeight_;
    target_.rgba.assign(static_cast<std::size_t>(targetWidth_) * targetHeight_ * 4, 0);

    // Target row t covers [t H, (t + 1) H) in units where a source row is h high, so a source
    // row y lies wholly inside it or is cut by its top or its bottom edge (weighed by the
    // part inside). A row cut by a bottom edge is cut by the next row's top edge too, and
    // is asked for only once.
    const std::uint64_t h = static_cast<std::uint64_t>(targetHeight_);
    const std::uint64_t H = static_cast<std::uint64_t>(sourceHeight_);
    std::vector<const std::uint8_t*> whole;
    const std::uint8_t* carried = nullptr; // the row cut by the previous bottom edge
    int asked = 0;                          // rows asked for so far
    for (int t = 0; t < targetHeight_; ++t) {
        const std::uint64_t top = static_cast<std::uint64_t>(t) * H, bottom = top + H;
        const int yFirst = static_cast<int>(top / h), yLast = static_cast<int>((bottom - 1) / h);
        const auto weightOf = [&](int y) {
            const std::uint64_t from = static_cast<std::uint64_t>(y) * h;
            return static_cast<std::uint16_t>(std::min(from + h, bottom) - std::max(from, top));
        };
        const std::uint8_t* first = zeros_.data();
        const std::uint8_t* last = zeros_.data();
        std::uint16_t firstWeight = 0, lastWeight = 0;
        whole.clear();
        for (int y = yFirst; y <= yLast; ++y) {
            const std::uint8_t* row = y < asked ? carried : rowAt(y);
            asked = std::max(asked, y + 1);
            const std::uint16_t weight = weightOf(y);
            if (weight == h) {
                whole.push_back(row);
            } else if (y == yFirst) {
                first = row;
                firstWeight = weight;
            } else {
                last = row;
                lastWeight = weight;
                carried = row;
            }
        }
        const int count = static_cast<int>(whole.size());
        const auto wholeWeight = static_cast<std::uint16_t>(h);
        sumColumns<false>(sums_.data(), whole.data(), std::min(count, kRowsPerPass), wholeWeight, first,
                          firstWeight, last, lastWeight, rowBytes_);
        for (int from = kRowsPerPass; from < count; from += kRowsPerPass)
            sumColumns<true>(sums_.data(), whole.data() + from, std::min(count - from, kRowsPerPass),
                             wholeWeight, zeros_.data(), 0, zeros_.data(), 0, rowBytes_);
        reduceColumns(t);
    }
    return std::move(target_);
}

void AreaAverage::reduceColumns(int targetRow) {
    // Each column's sum, its rows weighed by their heights, is at most 255 x H < 2^24.
    const std::uint64_t w = static_cast<std::uint64_t>(targetWidth_);
    const RoundedMean mean(static_cast<std::uint64_t>(sourceWidth_) * static_cast<std::uint64_t>(sourceHeight_));
    const std::size_t bpp = static_cast<std::size_t>(layout_.bytesPerPixel);
    const std::size_t red = static_cast<std::size_t>(layout_.red);
    const std::size_t green = static_cast<std::size_t>(layout_.green);
    const std::size_t blue = static_cast<std::size_t>(layout_.blue);
    const std::uint32_t* sums = sums_.data();
    std::uint8_t* out = target_.rgba.data() + static_cast<std::size_t>(targetRow) * targetWidth_ * 4;
    for (const Span& s : spans_) {
        const std::uint32_t* first = sums + static_cast<std::size_t>(s.first) * bpp;
        std::uint64_t r = std::uint64_t{s.firstWeight} * first[red];
        std::uint64_t g = std::uint64_t{s.firstWeight} * first[green];
        std::uint64_t b = std::uint64_t{s.firstWeight} * first[blue];
        if (s.last > s.first) {
            std::uint64_t inR = 0, inG = 0, inB = 0;
            const std::uint32_t* last = sums + static_cast<std::size_t>(s.last) * bpp;
            if (shortSpans_) {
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

} // namespace moyuan
