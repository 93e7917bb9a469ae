#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "pictures/picture_bytes.h"

namespace moyuan {
namespace {

std::uint32_t read32(const PictureBytes& p, std::size_t at) {
    return static_cast<std::uint32_t>(p[at]) | static_cast<std::uint32_t>(p[at + 1]) << 8 |
           static_cast<std::uint32_t>(p[at + 2]) << 16 | static_cast<std::uint32_t>(p[at + 3]) << 24;
}

std::uint16_t read16(const PictureBytes& p, std::size_t at) {
    return static_cast<std::uint16_t>(p[at] | p[at + 1] << 8);
}

struct SizeCase {
    int width, height;
    std::size_t stride, total;
};

constexpr SizeCase kSizes[] = {
    {1, 1, 4, 58},              // 3 pixel bytes and 1 padding byte
    {3, 2, 12, 78},             // 9 pixel bytes and 3 padding bytes a row
    {198, 98, 596, 58'462},     // a typical selection: 594 pixel bytes and 2 padding
    {1920, 1080, 5760, 6'220'854}, // a whole screen, no padding
};

TEST(PictureBytes, SizeFollowsThePaddedRows) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(bmpStride(c.width), c.stride);
        EXPECT_EQ(pictureBytesSize(c.width, c.height), c.total);

        PictureBytes picture = makePictureBytes(c.width, c.height);
        ASSERT_EQ(picture.size(), c.total);
        EXPECT_EQ(read32(picture, 2), c.total);                  // file size
        EXPECT_EQ(read32(picture, 34), c.stride * c.height);     // pixel area size
        EXPECT_EQ(pictureRows(picture).size(), c.stride * c.height);
        EXPECT_EQ(pictureRows(picture).data(), picture.data() + 54);
    }
}

TEST(PictureBytes, SizesAreExactWhereAThirtyTwoBitSizeWouldWrap) {
    // 64-bit arithmetic in every build: on the 32-bit one these would wrap to small numbers.
    EXPECT_EQ(bmpStride(std::numeric_limits<int>::max()), 6'442'450'944u);
    EXPECT_EQ(pictureBytesSize(65535, 65535), 12'884'705'334u);
    EXPECT_EQ(pictureBytesSize(40000, 40000), 4'800'000'054u);
}

TEST(PictureBytes, PicturesThatCannotBeHeldAreEmpty) {
    const struct {
        int width, height;
        const char* why;
    } cases[] = {
        {0, 10, "no width"},
        {10, 0, "no height"},
        {-3, 5, "negative width"},
        {5, -3, "negative height"},
        {40000, 40000, "beyond the file header's 32-bit size"},
        {std::numeric_limits<int>::max(), 1, "a row beyond the file header's 32-bit size"},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), "beyond every address space"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ": " << c.why);
        EXPECT_TRUE(makePictureBytes(c.width, c.height).empty());
    }
}

TEST(PictureBytes, PaddingStartsZeroed) {
    // The pixels are the reader's to write; the padding behind them is 0 from the start. (New
    // memory is not zero here: the sanitizer fills the first 4 KB of each block.)
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PictureBytes picture = makePictureBytes(c.width, c.height);
        ASSERT_EQ(picture.size(), c.total);
        for (std::size_t row = 0; row < static_cast<std::size_t>(c.height); ++row)
            for (std::size_t at = 3 * static_cast<std::size_t>(c.width); at < c.stride; ++at)
                ASSERT_EQ(picture[54 + row * c.stride + at], 0) << "row " << row << ", byte " << at;
    }
}

TEST(PictureBytes, EveryHeaderFieldOfOnePicture) {
    const PictureBytes p = makePictureBytes(3, 2);
    ASSERT_EQ(p.size(), 78u);
    // File header.
    EXPECT_EQ(p[0], 'B');
    EXPECT_EQ(p[1], 'M');
    EXPECT_EQ(read32(p, 2), 78u);  // file size
    EXPECT_EQ(read16(p, 6), 0u);   // reserved
    EXPECT_EQ(read16(p, 8), 0u);   // reserved
    EXPECT_EQ(read32(p, 10), 54u); // pixel offset
    // Info header.
    EXPECT_EQ(read32(p, 14), 40u);  // header size
    EXPECT_EQ(read32(p, 18), 3u);   // width
    EXPECT_EQ(read32(p, 22), 2u);   // height, positive: bottom-up rows
    EXPECT_EQ(read16(p, 26), 1u);   // planes
    EXPECT_EQ(read16(p, 28), 24u);  // bits per pixel
    EXPECT_EQ(read32(p, 30), 0u);   // no compression
    EXPECT_EQ(read32(p, 34), 24u);  // pixel area: 2 rows of 12 bytes
    EXPECT_EQ(read32(p, 38), 0u);   // horizontal resolution
    EXPECT_EQ(read32(p, 42), 0u);   // vertical resolution
    EXPECT_EQ(read32(p, 46), 0u);   // colours used
    EXPECT_EQ(read32(p, 50), 0u);   // important colours
}

TEST(PictureBytes, RowsOfSomethingTooShortAreEmpty) {
    PictureBytes tooShort(53, 0);
    EXPECT_TRUE(pictureRows(tooShort).empty());
    PictureBytes none;
    EXPECT_TRUE(pictureRows(none).empty());
}

} // namespace
} // namespace moyuan
