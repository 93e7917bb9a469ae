#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pictures/area_average.h"
#include "tests/support/area_average_reference.h"

namespace moyuan {
namespace {

// Pixels that differ from each neighbour in every channel, so that any weight taken wrong
// shows in the mean; or one colour all over.
Image sourcePicture(int width, int height, bool uniformWhite) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(width * 31 + height);
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image.rgba[i] = uniformWhite ? 255 : static_cast<std::uint8_t>(state >> 11);
    }
    return image;
}

// The source's rows as the averager is given them in the layout.
std::vector<std::uint8_t> rowsIn(const Image& image, PixelLayout layout) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(image.width) * image.height * layout.bytesPerPixel, 0xA5);
    for (std::size_t p = 0; p < static_cast<std::size_t>(image.width) * image.height; ++p) {
        std::uint8_t* out = rows.data() + p * layout.bytesPerPixel;
        out[layout.red] = image.rgba[p * 4];
        out[layout.green] = image.rgba[p * 4 + 1];
        out[layout.blue] = image.rgba[p * 4 + 2];
    }
    return rows;
}

struct Reduction {
    const char* name;
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    bool uniformWhite = false;
};

// Reduces the source given as rows in the layout with the kernels, and counts the pixels that
// differ from the expected ones.
void expectReduction(const Reduction& c, const std::vector<std::uint8_t>& rows, PixelLayout layout,
                     AreaAverage::Kernels kernels, const Image& expected) {
    AreaAverage average(c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight, layout, kernels);
    const std::size_t rowBytes = static_cast<std::size_t>(c.sourceWidth) * layout.bytesPerPixel;
    // Each row is made when it is asked for, in a ring of as many rows as are in use at once:
    // a row used after its time has been overwritten by a later one, which shows in the result.
    const std::size_t ring = static_cast<std::size_t>(average.rowsInUse());
    std::vector<std::uint8_t> made(ring * rowBytes);
    int next = 0;
    const Image reduced = average.reduce([&](int y) {
        EXPECT_EQ(y, next++) << "rows asked for out of order";
        std::uint8_t* slot = made.data() + static_cast<std::size_t>(y) % ring * rowBytes;
        std::copy_n(rows.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, slot);
        return static_cast<const std::uint8_t*>(slot);
    });
    EXPECT_EQ(next, c.sourceHeight) << "not every row was asked for";
    ASSERT_EQ(reduced.width, c.targetWidth);
    ASSERT_EQ(reduced.height, c.targetHeight);
    ASSERT_EQ(reduced.rgba.size(), expected.rgba.size());
    std::size_t wrong = 0, first = 0;
    for (std::size_t i = 0; i < expected.rgba.size(); ++i)
        if (reduced.rgba[i] != expected.rgba[i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << "first at pixel " << first / 4 << ", channel " << first % 4 << ": "
                         << int(reduced.rgba[first]) << " instead of " << int(expected.rgba[first]);
}

TEST(AreaAverage, EqualsThePlainAreaAverageInEveryLayoutWithEitherKernels) {
    const Reduction cases[] = {
        {"by two", 8, 6, 4, 3},
        {"by fractions", 7, 5, 3, 2},
        {"one pixel larger each way", 401, 273, 400, 272},
        {"the banner into the box", 600, 300, 400, 272},
        {"a screen into the box", 1920, 1080, 400, 272},
        {"width only", 1000, 7, 13, 7},
        {"height only, to one row", 5, 900, 5, 1},
        {"to one pixel", 3, 3, 1, 1},
        {"sizes kept: a copy", 9, 4, 9, 4},
        // More than 257 whole rows in one target row: the 16-bit row sums are carried over.
        {"600 rows into one", 3, 1201, 3, 2},
        {"white, 2000 rows into one", 2, 2000, 1, 1, true},
        {"white, a screen into the box", 1920, 1080, 400, 272, true},
        // The largest sums that the 32-bit kernels take (255 x 3840 x 2160 is just below 2^31),
        // and sums beyond them.
        {"white, a 4K screen into the box", 3840, 2160, 400, 272, true},
        {"white, past the 32-bit sums", 4100, 2060, 7, 5, true},
        // 128 whole white rows in a target row, the most that 16-bit signed sums hold; then 129.
        {"white, 128 rows into one", 20, 128, 20, 1, true},
        {"white, 129 rows into one", 20, 129, 20, 1, true},
    };
    const std::pair<const char*, PixelLayout> layouts[] = {
        {"BGR", kBgr24}, {"BGRX", kBgrx32}, {"RGBA", kRgba32}};
    const std::pair<const char*, AreaAverage::Kernels> kernels[] = {
        {"fastest kernels", AreaAverage::Kernels::fastest}, {"plain kernels", AreaAverage::Kernels::plain}};
    for (const Reduction& c : cases) {
        SCOPED_TRACE(c.name);
        const Image source = sourcePicture(c.sourceWidth, c.sourceHeight, c.uniformWhite);
        // The mean of white is white.
        const Image expected = c.uniformWhite ? sourcePicture(c.targetWidth, c.targetHeight, true)
                                              : test::areaAverageReference(source, c.targetWidth, c.targetHeight);
        for (const auto& [layoutName, layout] : layouts) {
            SCOPED_TRACE(layoutName);
            const std::vector<std::uint8_t> rows = rowsIn(source, layout);
            for (const auto& [kernelName, kernel] : kernels) {
                SCOPED_TRACE(kernelName);
                expectReduction(c, rows, layout, kernel, expected);
            }
        }
    }
}

TEST(AreaAverage, ReducesByTwoToTheRoundedMeanOfEachFourPixels) {
    // Two by two pixels into one: red 0 + 1 + 1 + 0 = 2 / 4 = 0.5 rounds up to 1, green
    // 3 / 4 to 1, blue 255 x 3 + 254 = 1019 / 4 = 254.75 to 255.
    const std::uint8_t rows[2][6] = {{255, 0, 0, 255, 1, 1}, {255, 1, 1, 254, 1, 0}}; // BGR
    const Image one = AreaAverage(2, 2, 1, 1, kBgr24).reduce([&](int y) { return rows[y]; });
    ASSERT_EQ(one.rgba.size(), 4u);
    EXPECT_EQ(one.rgba[0], 1);
    EXPECT_EQ(one.rgba[1], 1);
    EXPECT_EQ(one.rgba[2], 255);
    EXPECT_EQ(one.rgba[3], 255);
}

TEST(AreaAverage, RoundsExactHalvesUpWhateverTheCount) {
    // A row of n pixels into one, the first half a level brighter than the rest: the mean
    // lies exactly halfway, where a floating-point division may fall either side.
    for (const AreaAverage::Kernels kernels : {AreaAverage::Kernels::fastest, AreaAverage::Kernels::plain})
    for (int n = 2; n <= 400; n += 2)
        for (const int level : {0, 1, 100, 254}) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(n) * 3);
            for (int x = 0; x < n; ++x)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<std::size_t>(x) * 3 + c] = static_cast<std::uint8_t>(level + (x < n / 2 ? 1 : 0));
            const Image one = AreaAverage(n, 1, 1, 1, kBgr24, kernels).reduce([&](int) { return row.data(); });
            ASSERT_EQ(one.rgba[0], level + 1) << n << " pixels of " << level << " and " << level + 1;
        }
}

} // namespace
} // namespace moyuan
