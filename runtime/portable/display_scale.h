// A form's places and sizes are pixels at 96 dots per inch (100 %). On a display of N dpi they
// are N/96 as large: every number of a form is scaled by the one rule here, rounded to the
// nearest pixel. What the program reads and writes as properties stays in screen pixels.
#pragma once

#include <cstdint>

#include "runtime/form_definition.h"

namespace moyuan {

inline constexpr int kBaseDpi = 96;

// value x toDpi / fromDpi, rounded to the nearest integer (halves away from zero).
constexpr int rescaleForDpi(int value, int fromDpi, int toDpi) {
    if (fromDpi <= 0) return value;
    const std::int64_t product = static_cast<std::int64_t>(value) * toDpi;
    const std::int64_t half = fromDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / fromDpi : (product - half) / fromDpi);
}

// A form's number (a 96-dpi one) at `dpi`.
constexpr int scaleForDpi(int value, int dpi) { return rescaleForDpi(value, kBaseDpi, dpi); }

// Place and size, each number on its own.
constexpr Bounds rescaleForDpi(const Bounds& b, int fromDpi, int toDpi) {
    return {rescaleForDpi(b.left, fromDpi, toDpi), rescaleForDpi(b.top, fromDpi, toDpi),
            rescaleForDpi(b.width, fromDpi, toDpi), rescaleForDpi(b.height, fromDpi, toDpi)};
}
constexpr Bounds scaleForDpi(const Bounds& b, int dpi) { return rescaleForDpi(b, kBaseDpi, dpi); }

} // namespace moyuan
