// One colour channel laid over another, the one rule wherever the program blends.
#pragma once

#include <cstdint>

namespace moyuan {

// `over` laid over `under` with `alpha` out of `full` (255 for an 8-bit alpha; 255 x 255 for
// two of them multiplied), rounded to the nearest value.
constexpr std::uint8_t blendChannel(std::uint32_t over, std::uint32_t under, std::uint32_t alpha,
                                    std::uint32_t full = 255) {
    return static_cast<std::uint8_t>((over * alpha + under * (full - alpha) + full / 2) / full);
}

} // namespace moyuan
