#include "pictures/area_average.h"

#include <algorithm>

namespace moyuan {

namespace {

// The column kernels read whole pixels' sums: up to four beyond the last byte.
constexpr std::size_t kSpareSums = 4;

} // namespace

AreaAverage::AreaAverage(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                         PixelLayout layout, Kernels kernels)
    : sourceHeight_(sourceHeight), targetWidth_(targetWidth), targetHeight_(targetHeight),
      rowBytes_(static_cast<std::size_t>(sourceWidth) * layout.bytesPerPixel),
      // A target row is H / h source rows high, so it meets at most that many plus two.
      rowsInUse_((sourceHeight - 1) / targetHeight + 2), sums_(rowBytes_ + kSpareSums),
      zeros_(rowBytes_) {
    const area_average::Kernels chosen = area_average::chooseKernels(
        sourceWidth, sourceHeight, targetHeight, layout, kernels == Kernels::fastest);
    sumRows_ = chosen.rowSums;
    reduceColumns_ = chosen.columns;

    // Target column i covers [i W, (i + 1) W) in units where a source column is w wide.
    const std::uint64_t w = static_cast<std::uint64_t>(targetWidth);
    const std::uint64_t W = static_cast<std::uint64_t>(sourceWidth);
    columns_.innerWeight = static_cast<std::uint32_t>(w);
    columns_.total = W * static_cast<std::uint64_t>(sourceHeight);
    columns_.layout = layout;
    columns_.shortSpans = sourceWidth / targetWidth + 2 <= 64;
    columns_.spans.resize(static_cast<std::size_t>(targetWidth));
    columns_.edgeWeights.resize(static_cast<std::size_t>(targetWidth) * 8);
    for (std::uint64_t i = 0; i < w; ++i) {
        const std::uint64_t start = i * W, end = start + W;
        const std::uint64_t first = start / w, last = (end - 1) / w;
        area_average::Span& s = columns_.spans[i];
        s.first = static_cast<int>(first);
        s.last = static_cast<int>(last);
        s.firstWeight = static_cast<std::uint32_t>(std::min((first + 1) * w, end) - start);
        s.lastWeight = static_cast<std::uint32_t>(end - std::max(last * w, start));
        std::uint32_t* edges = columns_.edgeWeights.data() + 8 * i;
        std::fill_n(edges, 4, s.firstWeight);
        std::fill_n(edges + 4, 4, last > first ? s.lastWeight : 0u);
    }
}

Image AreaAverage::reduce(RowSource rowAt) {
    Image target;
    target.width = targetWidth_;
    target.height = targetHeight_;
    target.rgba.resize(static_cast<std::size_t>(targetWidth_) * targetHeight_ * 4);

    // Target row t covers [t H, (t + 1) H) in units where a source row is h high, so a source
    // row y lies wholly inside it or is cut by its top or its bottom edge (weighed by the
    // part inside). A row cut by a bottom edge is cut by the next row's top edge too, and
    // is asked for only once.
    const std::uint64_t h = static_cast<std::uint64_t>(targetHeight_);
    const std::uint64_t H = static_cast<std::uint64_t>(sourceHeight_);
    std::vector<const std::uint8_t*> whole;
    whole.reserve(static_cast<std::size_t>(rowsInUse_));
    const std::uint8_t* carried = nullptr; // the row cut by the previous bottom edge
    int asked = 0;                          // rows asked for so far
    for (int t = 0; t < targetHeight_; ++t) {
        const std::uint64_t top = static_cast<std::uint64_t>(t) * H, bottom = top + H;
        const int yFirst = static_cast<int>(top / h), yLast = static_cast<int>((bottom - 1) / h);
        const auto weightOf = [&](int y) {
            const std::uint64_t from = static_cast<std::uint64_t>(y) * h;
            return static_cast<std::uint32_t>(std::min(from + h, bottom) - std::max(from, top));
        };
        area_average::RowSet rows{nullptr, 0, static_cast<std::uint32_t>(h), zeros_.data(), 0, zeros_.data(), 0};
        whole.clear();
        for (int y = yFirst; y <= yLast; ++y) {
            const std::uint8_t* row = y < asked ? carried : rowAt(y);
            asked = std::max(asked, y + 1);
            const std::uint32_t weight = weightOf(y);
            if (weight == h) {
                whole.push_back(row);
            } else if (y == yFirst) {
                rows.first = row;
                rows.firstWeight = weight;
            } else {
                rows.last = row;
                rows.lastWeight = weight;
                carried = row;
            }
        }
        rows.whole = whole.data();
        rows.count = static_cast<int>(whole.size());
        sumRows_(sums_.data(), rows, rowBytes_);
        reduceColumns_(sums_.data(), columns_,
                       target.rgba.data() + static_cast<std::size_t>(t) * targetWidth_ * 4);
    }
    return target;
}

} // namespace moyuan
