#include <gtest/gtest.h>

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
