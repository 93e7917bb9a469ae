// The area average's kernels in SSE2 and SSE4.1, for x86 processors that have them (the
// caller asks the processor first): a target row's source rows summed sixteen bytes a step,
// and its pixels made four a step.
#include "pictures/area_average_kernels.h"

#ifdef MOYUAN_X86_KERNELS

#include <immintrin.h>

#include <cstring>

namespace moyuan::area_average {

namespace {

__attribute__((target("sse2"))) inline __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Four sums of one block: pairs of (whole rows' sum, first row) and of (last row, 0) by their
// weights, each pair in one 16-bit multiply-add.
__attribute__((target("sse2"))) inline void storeSums(std::uint32_t* sums, __m128i whole, __m128i first,
                                                      __m128i last, __m128i wholeAndFirstWeight,
                                                      __m128i lastWeight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(whole, first), wholeAndFirstWeight),
                                      _mm_madd_epi16(_mm_unpacklo_epi16(last, zero), lastWeight));
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(whole, first), wholeAndFirstWeight),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(last, zero), lastWeight));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 4), high);
}

// Where one target pixel's sums and means are made.
struct ColumnConstants {
    __m128i innerWeight;
    __m128 inverseTotal;
    __m128 half;
    __m128i total, twoTotal, twoTotalLess1;
};

// One target pixel's weighed sums, lanes as the source pixel's bytes (a fourth lane of
// three-byte pixels holds the next pixel's first byte, and ends up replaced), and their means.
__attribute__((target("sse4.1"))) inline __m128i meansOf(const std::uint32_t* sums, std::size_t bpp,
                                                         const Span& s, const std::uint32_t* edgeWeights,
                                                         const ColumnConstants& c) {
    const std::uint32_t* first = sums + static_cast<std::size_t>(s.first) * bpp;
    const std::uint32_t* last = sums + static_cast<std::size_t>(s.last) * bpp;
    __m128i between = _mm_setzero_si128();
    for (const std::uint32_t* p = first + bpp; p < last; p += bpp) between = _mm_add_epi32(between, load(p));
    // Every weighed sum is below 2^31: the 32-bit products and sums are exact.
    __m128i sum = _mm_add_epi32(_mm_mullo_epi32(load(first), load(edgeWeights)),
                                _mm_mullo_epi32(load(last), load(edgeWeights + 4)));
    sum = _mm_add_epi32(sum, _mm_mullo_epi32(between, c.innerWeight));
    // The rounded mean q = floor((2 sum + total) / (2 total)), halves up. In single precision
    // the estimate is off by less than 1e-4, so at most one either way; the remainder
    // 2 sum + total - 2 total q (below 2^31 in size, exact in 32-bit arithmetic) tells which.
    __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), c.inverseTotal), c.half));
    const __m128i remainder = _mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(sum, sum), c.total), _mm_mullo_epi32(q, c.twoTotal));
    q = _mm_add_epi32(q, _mm_cmpgt_epi32(_mm_setzero_si128(), remainder)); // too large: one less
    return _mm_sub_epi32(q, _mm_cmpgt_epi32(remainder, c.twoTotalLess1));   // too small: one more
}

template <bool redFirst>
__attribute__((target("sse4.1"))) void columns(const std::uint32_t* sums, const ColumnPlan& plan,
                                               std::uint8_t* out) {
    const std::size_t bpp = static_cast<std::size_t>(plan.layout.bytesPerPixel);
    const auto total = static_cast<std::int32_t>(plan.total);
    const ColumnConstants c{_mm_set1_epi32(static_cast<int>(plan.innerWeight)),
                            _mm_set1_ps(1.0f / static_cast<float>(plan.total)), _mm_set1_ps(0.5f),
                            _mm_set1_epi32(total), _mm_set1_epi32(2 * total), _mm_set1_epi32(2 * total - 1)};
    // Four pixels' means packed to bytes, put in the order red, green, blue, and made opaque.
    const __m128i order = redFirst ? _mm_setr_epi8(0, 1, 2, -1, 4, 5, 6, -1, 8, 9, 10, -1, 12, 13, 14, -1)
                                   : _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const Span* spans = plan.spans.data();
    const std::uint32_t* weights = plan.edgeWeights.data();
    const std::size_t n = plan.spans.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4, out += 16) {
        const __m128i low = _mm_packs_epi32(meansOf(sums, bpp, spans[i], weights + 8 * i, c),
                                            meansOf(sums, bpp, spans[i + 1], weights + 8 * (i + 1), c));
        const __m128i high = _mm_packs_epi32(meansOf(sums, bpp, spans[i + 2], weights + 8 * (i + 2), c),
                                             meansOf(sums, bpp, spans[i + 3], weights + 8 * (i + 3), c));
        const __m128i pixels = _mm_or_si128(_mm_shuffle_epi8(_mm_packus_epi16(low, high), order), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
    }
    for (; i < n; ++i, out += 4) {
        __m128i means = meansOf(sums, bpp, spans[i], weights + 8 * i, c);
        means = _mm_packs_epi32(means, means);
        const __m128i pixel = _mm_or_si128(_mm_shuffle_epi8(_mm_packus_epi16(means, means), order), opaque);
        const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
        std::memcpy(out, &word, 4);
    }
}

} // namespace

__attribute__((target("sse2"))) void sse2RowSums(std::uint32_t* sums, const RowSet& rows, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wholeAndFirstWeight = _mm_set1_epi32(static_cast<int>(rows.wholeWeight | rows.firstWeight << 16));
    const __m128i lastWeight = _mm_set1_epi32(static_cast<int>(rows.lastWeight));
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        // At most 128 rows of at most 255: the sums stay below 2^15.
        __m128i low = zero, high = zero;
        for (int r = 0; r < rows.count; ++r) {
            const __m128i bytes = load(rows.whole[r] + k);
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(bytes, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(bytes, zero));
        }
        const __m128i first = load(rows.first + k), last = load(rows.last + k);
        storeSums(sums + k, low, _mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(last, zero),
                  wholeAndFirstWeight, lastWeight);
        storeSums(sums + k + 8, high, _mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(last, zero),
                  wholeAndFirstWeight, lastWeight);
    }
    for (; k < n; ++k) {
        std::uint32_t whole = 0;
        for (int r = 0; r < rows.count; ++r) whole += rows.whole[r][k];
        sums[k] = rows.wholeWeight * whole + rows.firstWeight * rows.first[k] + rows.lastWeight * rows.last[k];
    }
}

void sse41Columns(const std::uint32_t* sums, const ColumnPlan& plan, std::uint8_t* rgba) {
    if (plan.layout.red == 0) columns<true>(sums, plan, rgba);
    else columns<false>(sums, plan, rgba);
}

} // namespace moyuan::area_average

#endif
