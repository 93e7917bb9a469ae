#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/portable/loupe_layout.h"

namespace moyuan {
namespace {

constexpr PixelSize kScreen{1920, 1080};
constexpr int kLine = 13;

bool inside(ScreenPoint p, const ScreenRect& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

TEST(LoupeLayout, SitsBelowRightOfThePointerAndFlipsAtTheEdgesWholeOnTheScreen) {
    const LoupeMeasures m = loupeMeasuresAt(96);
    const int side = 15 * 8 + 1, height = side + 2 * kLine + 2 * 4;
    struct Case {
        const char* name;
        ScreenPoint pointer;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"room below and right", {300, 200}, {320, 220, 320 + side, 220 + height}},
        {"the right edge near", {1900, 200}, {1880 - side, 220, 1880, 220 + height}},
        {"the bottom edge near", {300, 1070}, {320, 1050 - height, 320 + side, 1050}},
        {"the bottom right corner", {1919, 1079}, {1899 - side, 1059 - height, 1899, 1059}},
        {"the top left corner", {0, 0}, {20, 20, 20 + side, 20 + height}},
        {"just room to the right", {1920 - 20 - side, 5}, {1920 - side, 25, 1920, 25 + height}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = placeLoupe(c.pointer, kScreen, m, kLine);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kScreen.width && r.bottom <= kScreen.height);
        EXPECT_FALSE(inside(c.pointer, r)) << "under the pointer";
    }
}

TEST(LoupeLayout, GrowsWithTheDisplayScale) {
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const LoupeMeasures m = loupeMeasuresAt(dpi);
        EXPECT_EQ(m.block, 8 * dpi / 96);
        EXPECT_EQ(m.squareSide(), 15 * m.block + 1);
        EXPECT_EQ(m.gap, 20 * dpi / 96);
    }
}

TEST(LoupeLayout, TheMiddleBlockShowsThePointersPixel) {
    EXPECT_EQ(loupePixel({100, 50}, 7, 7), (ScreenPoint{100, 50}));
    EXPECT_EQ(loupePixel({100, 50}, 0, 0), (ScreenPoint{93, 43}));
    EXPECT_EQ(loupePixel({100, 50}, 14, 14), (ScreenPoint{107, 57}));
}

TEST(LoupeLayout, TheReadoutSaysThePlaceTheSizeAndTheColour) {
    EXPECT_EQ(loupePlaceText({0, 1079}), L"0, 1079");
    EXPECT_EQ(loupeSizeText({198, 98}), L"198 \u00D7 98");
    EXPECT_EQ(loupeSizeText({0, 0}), L"0 \u00D7 0");
    EXPECT_EQ(loupeColourText(0x5D, 0xC3, 0xE9), L"#5DC3E9");
    EXPECT_EQ(loupeColourText(0, 10, 255), L"#000AFF");
}

} // namespace
} // namespace moyuan

namespace moyuan {
namespace {

TEST(LoupeLayout, AnOutlinePassesThroughItsEdgePixelsOnly) {
    const ScreenRect outline{100, 100, 300, 200}; // drawn on columns 100 and 299, rows 100 and 199
    const struct {
        ScreenPoint p;
        bool on;
    } cases[] = {{{100, 150}, true},  {{299, 150}, true},  {{150, 100}, true},  {{150, 199}, true},
                 {{300, 150}, false}, {{150, 200}, false}, {{101, 150}, false}, {{99, 150}, false},
                 {{100, 99}, false},  {{299, 199}, true},  {{150, 150}, false}};
    for (const auto& c : cases) EXPECT_EQ(onOutline(outline, c.p), c.on) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(onOutline({5, 5, 5, 9}, {5, 6})) << "an outline without area draws nothing";
}

TEST(LoupeLayout, TheSquareShowsEachPixelAsABlockWithAGridAndTheMiddleFramed) {
    const LoupeMeasures m = loupeMeasuresAt(96);
    const int side = m.squareSide();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, 0xDEADBEEF);
    const ScreenPoint pointer{500, 300};
    // A colour that names its pixel.
    const auto colourOf = [](ScreenPoint p) { return static_cast<std::uint32_t>((p.x & 0xFF) << 8 | (p.y & 0xFF)); };
    renderLoupeSquare(pixels, side, m, pointer, colourOf);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * side + x]; };
    for (const auto& [column, row] : {std::pair{0, 0}, {14, 0}, {3, 9}, {14, 14}}) {
        SCOPED_TRACE(testing::Message() << "block " << column << "," << row);
        const std::uint32_t colour = colourOf(loupePixel(pointer, column, row));
        EXPECT_EQ(at(column * 8 + 4, row * 8 + 4), colour);
        EXPECT_EQ(at(column * 8 + 1, row * 8 + 7), colour);
        EXPECT_EQ(at(column * 8, row * 8 + 4), kLoupeGrid) << "no grid line at its left";
        EXPECT_EQ(at(column * 8 + 4, row * 8), kLoupeGrid) << "no grid line at its top";
    }
    EXPECT_EQ(at(side - 1, 3), kLoupeGrid);
    EXPECT_EQ(at(3, side - 1), kLoupeGrid);
    // The pointer's block, (7, 7): its colour in the middle, framed.
    EXPECT_EQ(at(7 * 8 + 4, 7 * 8 + 4), colourOf(pointer));
    EXPECT_EQ(at(7 * 8, 7 * 8 + 4), kLoupeFrameLight);
    EXPECT_EQ(at(7 * 8 + 1, 7 * 8 + 4), kLoupeFrame);
    EXPECT_EQ(at(8 * 8 - 1, 7 * 8 + 4), kLoupeFrame);
    EXPECT_EQ(at(8 * 8, 7 * 8 + 4), kLoupeFrameLight);
    for (const std::uint32_t p : pixels) EXPECT_NE(p, 0xDEADBEEFu) << "a pixel left unpainted";
}

} // namespace
} // namespace moyuan
