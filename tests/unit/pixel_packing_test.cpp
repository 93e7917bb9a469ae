#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures/pixel_packing.h"

namespace moyuan {
namespace {

// Every run length up to a few steps of sixteen pixels, from and to every byte offset: the
// packed bytes are each pixel's first three, and not a byte around them changes.
TEST(PixelPacking, KeepsBlueGreenRedOfEachPixelAndWritesNothingElse) {
    const std::pair<const char*, void (*)(const std::uint8_t*, std::uint8_t*, int)> packers[] = {
        {"fastest", packBgrxAsBgr}, {"plain", packBgrxAsBgrPlain}};
    constexpr int kMost = 70;
    std::vector<std::uint8_t> in(kMost * 4 + 8);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const auto& [name, pack] : packers)
        for (int count = 0; count <= kMost; ++count)
            for (int from = 0; from < 4; ++from)
                for (int to = 0; to < 4; ++to) {
                    SCOPED_TRACE(testing::Message() << name << ": " << count << " pixels from offset " << from
                                                    << " to offset " << to);
                    std::vector<std::uint8_t> out(kMost * 3 + 16, 0xEE);
                    pack(in.data() + from, out.data() + 8 + to, count);
                    for (int i = 0; i < 8 + to; ++i) ASSERT_EQ(out[i], 0xEE) << "byte " << i - 8 - to << " written";
                    for (int p = 0; p < count; ++p)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(out[8 + to + p * 3 + c], in[from + p * 4 + c]) << "pixel " << p << " byte " << c;
                    for (std::size_t i = 8 + to + count * 3; i < out.size(); ++i)
                        ASSERT_EQ(out[i], 0xEE) << "byte " << i - 8 - to << " written";
                }
}

// Through maps, each channel of each pixel takes its own channel's value, as a display of 16
// bits shows it, for runs of every length; nothing around them changes.
TEST(PixelPacking, ThroughMapsEachChannelTakesItsOwnMapsValue) {
    ChannelMaps maps;
    for (int v = 0; v < 256; ++v) {
        maps.blue[v] = static_cast<std::uint8_t>((v & 0xF8) | (v >> 5));
        maps.green[v] = static_cast<std::uint8_t>(255 - v);
        maps.red[v] = static_cast<std::uint8_t>(v / 3);
    }
    std::vector<std::uint8_t> in(40 * 4);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 53 + 7);
    for (int count = 0; count <= 40; ++count) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> out(40 * 3 + 2, 0xEE);
        packBgrxAsBgrMapped(in.data(), out.data() + 1, count, maps);
        EXPECT_EQ(out[0], 0xEE);
        for (int p = 0; p < count; ++p) {
            ASSERT_EQ(out[1 + p * 3], maps.blue[in[p * 4]]) << "pixel " << p;
            ASSERT_EQ(out[2 + p * 3], maps.green[in[p * 4 + 1]]) << "pixel " << p;
            ASSERT_EQ(out[3 + p * 3], maps.red[in[p * 4 + 2]]) << "pixel " << p;
        }
        EXPECT_EQ(out[1 + count * 3], 0xEE);
    }
}

// Every count up to a few steps of four pixels: red and blue trade places, alpha becomes 0,
// and nothing around the pixels changes.
TEST(PixelPacking, PutsDecodedPixelsInTheOrderOfADib) {
    const std::pair<const char*, void (*)(const std::uint8_t*, std::uint8_t*, std::size_t)> converters[] = {
        {"fastest", rgbaToBgr0}, {"plain", rgbaToBgr0Plain}};
    constexpr std::size_t kMost = 23;
    std::vector<std::uint8_t> in(kMost * 4);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 53 + 7);
    for (const auto& [name, convert] : converters)
        for (std::size_t count = 0; count <= kMost; ++count) {
            SCOPED_TRACE(testing::Message() << name << ": " << count << " pixels");
            std::vector<std::uint8_t> out(kMost * 4 + 8, 0xEE);
            convert(in.data(), out.data() + 4, count);
            for (std::size_t p = 0; p < count; ++p) {
                const std::uint8_t* pixel = out.data() + 4 + p * 4;
                ASSERT_EQ(pixel[0], in[p * 4 + 2]) << "blue of pixel " << p;
                ASSERT_EQ(pixel[1], in[p * 4 + 1]) << "green of pixel " << p;
                ASSERT_EQ(pixel[2], in[p * 4]) << "red of pixel " << p;
                ASSERT_EQ(pixel[3], 0) << "fourth byte of pixel " << p;
            }
            for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(out[i], 0xEE) << "written before";
            for (std::size_t i = 4 + count * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "written after";
        }
}

} // namespace
} // namespace moyuan
