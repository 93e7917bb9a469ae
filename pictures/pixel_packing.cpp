#include "pictures/pixel_packing.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MOYUAN_X86_PACKING 1
#include <immintrin.h>
#endif

namespace moyuan {

namespace {

#ifdef MOYUAN_X86_PACKING
// Sixteen pixels a step: each 16-byte load loses its fourth bytes to one byte shuffle, and the
// four 12-byte results are joined into three stores. The last pixels go the plain way.
__attribute__((target("ssse3"))) void packSsse3(const std::uint8_t* in, std::uint8_t* out, int count) {
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int i = 0;
    for (; i + 16 <= count; i += 16, in += 64, out += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), drop);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), drop);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)), drop);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)), drop);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    packBgrxAsBgrPlain(in, out, count - i);
}

// Four pixels a step: one byte shuffle swaps red and blue and drops alpha to 0.
__attribute__((target("ssse3"))) void rgbaToBgr0Ssse3(const std::uint8_t* in, std::uint8_t* out,
                                                      std::size_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, in += 16, out += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order));
    rgbaToBgr0Plain(in, out, count - i);
}

// Asked of the processor once.
bool hasSsse3() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return available;
}
#endif

} // namespace

void packBgrxAsBgrPlain(const std::uint8_t* in, std::uint8_t* out, int count) {
    // Little-endian words, as on every processor Windows runs on. Two pixels are packed into
    // six bytes of one 64-bit word; each word is stored whole, its two spare bytes overwritten
    // by the next one, and the last pixels are copied byte by byte, so nothing is written
    // beyond the run.
    int i = 0;
    for (; i + 4 < count; i += 4, in += 16, out += 12) {
        std::uint64_t a, b;
        std::memcpy(&a, in, 8);
        std::memcpy(&b, in + 8, 8);
        a = (a & 0xFFFFFFu) | (a >> 8 & 0xFFFFFF000000u);
        b = (b & 0xFFFFFFu) | (b >> 8 & 0xFFFFFF000000u);
        std::memcpy(out, &a, 8);
        std::memcpy(out + 6, &b, 8);
    }
    for (; i < count; ++i, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

void packBgrxAsBgrMapped(const std::uint8_t* in, std::uint8_t* out, int count, const ChannelMaps& maps) {
    for (int i = 0; i < count; ++i, in += 4, out += 3) {
        out[0] = maps.blue[in[0]];
        out[1] = maps.green[in[1]];
        out[2] = maps.red[in[2]];
    }
}

void packBgrxAsBgr(const std::uint8_t* in, std::uint8_t* out, int count) {
#ifdef MOYUAN_X86_PACKING
    if (hasSsse3()) return packSsse3(in, out, count);
#endif
    packBgrxAsBgrPlain(in, out, count);
}

void rgbaToBgr0Plain(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0;
    }
}

void rgbaToBgr0(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
#ifdef MOYUAN_X86_PACKING
    if (hasSsse3()) return rgbaToBgr0Ssse3(in, out, count);
#endif
    rgbaToBgr0Plain(in, out, count);
}

} // namespace moyuan
