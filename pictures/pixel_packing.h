// Pixels from one byte order to another: rows of 32-bit pixels (blue, green, red, unused: a
// 32-bit DIB's order) packed into rows of 24-bit ones (blue, green, red: the order of picture
// bytes), and decoded pixels put in a DIB's order. Platform-neutral.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace moyuan {

// What a display of fewer colours shows for each value of each channel, as it reads back in
// 24 bits: on a display of 16 bits each channel keeps its top 5 or 6 bits.
struct ChannelMaps {
    std::array<std::uint8_t, 256> blue{}, green{}, red{};
};

// Packs count pixels from in to out: reads 4 x count bytes, writes exactly 3 x count. On x86
// processors with SSSE3, sixteen pixels a step; elsewhere packBgrxAsBgrPlain.
void packBgrxAsBgr(const std::uint8_t* in, std::uint8_t* out, int count);

// The same in plain integer code: two pixels a 64-bit word.
void packBgrxAsBgrPlain(const std::uint8_t* in, std::uint8_t* out, int count);

// Packs count pixels as packBgrxAsBgr does, each channel through its map.
void packBgrxAsBgrMapped(const std::uint8_t* in, std::uint8_t* out, int count, const ChannelMaps& maps);

// Pixels of red, green, blue, alpha (a decoded picture's order) to blue, green, red, 0 (a
// 32-bit DIB's order), count of them. On x86 processors with SSSE3, four pixels a step.
void rgbaToBgr0(const std::uint8_t* in, std::uint8_t* out, std::size_t count);

// The same a byte at a time.
void rgbaToBgr0Plain(const std::uint8_t* in, std::uint8_t* out, std::size_t count);

} // namespace moyuan
