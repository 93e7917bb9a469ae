#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "runtime/portable/balloon_layout.h"

namespace moyuan {
namespace {

constexpr PixelSize kScreen{1024, 768};

// From the tip toward the body, and from the tail's upright side toward the body's middle.
int towardBody(const BalloonLayout& l) { return l.below ? 1 : -1; }
int inward(const BalloonLayout& l) { return l.tailRight ? -1 : 1; }

// How many pixels of the row `along` rows from the tip the tail covers, counted inward from
// its upright side.
int tailWidth(const BalloonLayout& l, int along) {
    const ScreenPoint tip = l.tail[0];
    const int y = tip.y + along * towardBody(l);
    int n = 0;
    while (balloonCovers(l, tip.x + n * inward(l), y)) ++n;
    return n;
}

TEST(BalloonLayout, TheTailPointsFromTheBodysEdgeAtTheTip) {
    struct Case {
        const char* name;
        ScreenPoint tip;
        int dpi;
        bool below, tailRight;
    };
    const Case cases[] = {
        {"middle", {500, 400}, 96, false, false},
        {"near the top", {500, 10}, 96, true, false},
        {"near the right", {1000, 400}, 96, false, true},
        {"near the top-right corner", {1000, 10}, 96, true, true},
        {"middle at 200 %", {500, 400}, 192, false, false},
        {"near the top-right corner at 200 %", {990, 10}, 192, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BalloonLayout l = layoutBalloon({84, 12}, c.tip, kScreen, c.dpi);
        const BalloonMeasures& m = l.measures;
        ASSERT_EQ(l.below, c.below);
        ASSERT_EQ(l.tailRight, c.tailRight);
        EXPECT_EQ(l.tail[0], c.tip);

        // The tip is one pixel: nothing beyond it or beside it.
        EXPECT_TRUE(balloonCovers(l, c.tip.x, c.tip.y));
        EXPECT_FALSE(balloonCovers(l, c.tip.x, c.tip.y - towardBody(l)));
        EXPECT_FALSE(balloonCovers(l, c.tip.x - 1, c.tip.y));
        EXPECT_FALSE(balloonCovers(l, c.tip.x + 1, c.tip.y));
        // It widens toward the body, never past its upright side, to its full base next to it.
        EXPECT_EQ(tailWidth(l, 0), 1);
        for (int along = 1; along < m.tailLength; ++along) {
            EXPECT_GE(tailWidth(l, along), tailWidth(l, along - 1)) << along;
            EXPECT_FALSE(balloonCovers(l, c.tip.x - inward(l), c.tip.y + along * towardBody(l)));
        }
        EXPECT_EQ(tailWidth(l, m.tailLength - 1), m.tailBase);
        // Its base lies on the body's edge row, the tip outside the body on the side it faces.
        const int edgeRow = l.below ? l.body.top : l.body.bottom - 1;
        EXPECT_EQ(l.tail[1], (ScreenPoint{c.tip.x, edgeRow}));
        EXPECT_EQ(l.tail[2], (ScreenPoint{c.tip.x + m.tailBase * inward(l), edgeRow}));
        EXPECT_EQ(edgeRow - c.tip.y, m.tailLength * towardBody(l));
        const int endColumn = l.tailRight ? l.body.right - 1 : l.body.left;
        EXPECT_EQ(c.tip.x - endColumn, m.tailInset * inward(l));
        // Body and tail meet without a gap.
        EXPECT_TRUE(balloonCovers(l, c.tip.x, edgeRow));
    }
}

TEST(BalloonLayout, StaysOnTheScreenNearEveryEdgeAndCorner) {
    // Tips as far out as the tail lets the body stay on the screen: its end column lies
    // tailInset columns beside the tip. `x` and `y` say where: -1 at the left or top edge, 0
    // in the middle, 1 at the right or bottom edge.
    struct Case {
        const char* name;
        int x, y;
        bool below, tailRight;
    };
    const Case cases[] = {
        {"top-left corner", -1, -1, true, false},   {"top edge", 0, -1, true, false},
        {"top-right corner", 1, -1, true, true},    {"right edge", 1, 0, false, true},
        {"bottom-right corner", 1, 1, false, true}, {"bottom edge", 0, 1, false, false},
        {"bottom-left corner", -1, 1, false, false}, {"left edge", -1, 0, false, false},
    };
    for (const int dpi : {96, 144, 192}) {
        for (const PixelSize text : {PixelSize{0, 0}, PixelSize{300, 60}}) {
            const int inset = balloonMeasuresAt(dpi).tailInset;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << " at " << dpi << " dpi, text "
                                                << text.width << " x " << text.height);
                const auto at = [](int where, int first, int last) {
                    return where < 0 ? first : where > 0 ? last : (first + last) / 2;
                };
                const ScreenPoint tip{at(c.x, inset, kScreen.width - 1 - inset),
                                      at(c.y, 0, kScreen.height - 1)};
                const BalloonLayout l = layoutBalloon(text, tip, kScreen, dpi);
                EXPECT_EQ(l.tail[0], tip);
                EXPECT_EQ(l.below, c.below);
                EXPECT_EQ(l.tailRight, c.tailRight);
                EXPECT_GE(l.body.left, 0);
                EXPECT_GE(l.body.top, 0);
                EXPECT_LE(l.body.right, kScreen.width);
                EXPECT_LE(l.body.bottom, kScreen.height);
            }
        }
    }
}

TEST(BalloonLayout, MovesOnlyWhenItWouldLeaveTheScreen) {
    // Tips swept toward the right edge and toward the top: the tail stays on the left, and the
    // body above the point, for as long as the body fits on the screen, up to the last pixel.
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const int inset = balloonMeasuresAt(dpi).tailInset;
        std::optional<int> firstRight; // the first tip that puts the tail on the right
        for (int x = kScreen.width / 2; x < kScreen.width - inset; ++x) {
            const BalloonLayout l = layoutBalloon({84, 12}, {x, 400}, kScreen, dpi);
            if (!firstRight && l.tailRight) {
                firstRight = x;
                const BalloonLayout before = layoutBalloon({84, 12}, {x - 1, 400}, kScreen, dpi);
                EXPECT_EQ(before.body.right, kScreen.width) << x;
            }
            EXPECT_EQ(l.tailRight, firstRight.has_value()) << x;
        }
        EXPECT_TRUE(firstRight);
        std::optional<int> firstBelow; // the first tip that puts the body below the point
        for (int y = kScreen.height / 2; y >= 0; --y) {
            const BalloonLayout l = layoutBalloon({84, 12}, {500, y}, kScreen, dpi);
            if (!firstBelow && l.below) {
                firstBelow = y;
                const BalloonLayout before = layoutBalloon({84, 12}, {500, y + 1}, kScreen, dpi);
                EXPECT_EQ(before.body.top, 0) << y;
            }
            EXPECT_EQ(l.below, firstBelow.has_value()) << y;
        }
        EXPECT_TRUE(firstBelow);
    }
}

TEST(BalloonLayout, ItsMeasuresScaleWithTheDisplay) {
    // The 96-dpi measures times dpi / 96 to the nearest pixel: 6.25 -> 6, 3.75 -> 4, and
    // halves up, 7.5 -> 8, 4.5 -> 5.
    struct Case {
        int dpi;
        int margin, corner, tailBase, tailLength, tailInset, shadowDx, shadowDy, blurReach;
    };
    const Case cases[] = {
        {96, 12, 16, 12, 16, 16, 5, 3, 3},
        {120, 15, 20, 15, 20, 20, 6, 4, 4},
        {144, 18, 24, 18, 24, 24, 8, 5, 5},
        {192, 24, 32, 24, 32, 32, 10, 6, 6},
    };
    const PixelSize text{84, 12};
    const ScreenPoint tip{500, 400}; // above the point, tail on the left
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi");
        const BalloonMeasures m = balloonMeasuresAt(c.dpi);
        EXPECT_EQ(m.margin, c.margin);
        EXPECT_EQ(m.corner, c.corner);
        EXPECT_EQ(m.tailBase, c.tailBase);
        EXPECT_EQ(m.tailLength, c.tailLength);
        EXPECT_EQ(m.tailInset, c.tailInset);
        EXPECT_EQ(m.shadowDx, c.shadowDx);
        EXPECT_EQ(m.shadowDy, c.shadowDy);
        EXPECT_EQ(m.blurReach, c.blurReach);

        const BalloonLayout l = layoutBalloon(text, tip, kScreen, c.dpi);
        const ScreenRect body{tip.x - c.tailInset, tip.y - c.tailLength + 1 - (12 + 2 * c.margin),
                              tip.x - c.tailInset + 84 + 2 * c.margin, tip.y - c.tailLength + 1};
        EXPECT_EQ(l.body, body);
        // The shadow reaches its offset plus the blur's reach beyond the body on the right and
        // beyond the tip below; on the left and at the top it stays under the body.
        const ScreenRect window{body.left, body.top, body.right + c.shadowDx + c.blurReach,
                                tip.y + 1 + c.shadowDy + c.blurReach};
        EXPECT_EQ(l.window, window);
        // The shortest text still leaves room for the tail on the flat part of the edge.
        EXPECT_EQ(layoutBalloon({0, 0}, tip, kScreen, c.dpi).body.width(),
                  2 * c.tailInset + c.tailBase);
    }
}

TEST(BalloonLayout, RoundsTheBodysCornersAlongACircle) {
    // Pixels counted from a corner of the body, inward. A pixel is covered when its centre
    // lies in the circle of the corner's radius about the point that far in both ways. At
    // 96 dpi (radius 8) the centre (0.5, 5.5) is 7.5^2 + 2.5^2 = 62.5 <= 64 (squared) from
    // it, (0.5, 4.5) 68.5; at 192 dpi (radius 16) (12.5, 0.5) is 252.5 <= 256, (11.5, 0.5)
    // 260.5.
    struct Case {
        int dpi, column, row;
        bool covered;
    };
    const Case cases[] = {
        {96, 0, 0, false},  {96, 0, 4, false},   {96, 0, 5, true},   {96, 4, 0, false},
        {96, 5, 0, true},   {96, 1, 1, false},   {96, 2, 2, true},   {96, 1, 2, false},
        {96, 1, 3, true},   {96, 8, 0, true},    {96, 0, 8, true},   {192, 0, 11, false},
        {192, 0, 12, true}, {192, 11, 0, false}, {192, 12, 0, true}, {192, 4, 4, false},
        {192, 5, 5, true},  {192, 16, 0, true},
    };
    for (const Case& c : cases) {
        const BalloonLayout l = layoutBalloon({84, 12}, {500, 400}, kScreen, c.dpi);
        const ScreenRect& b = l.body;
        const ScreenPoint corners[] = {
            {b.left + c.column, b.top + c.row},
            {b.right - 1 - c.column, b.top + c.row},
            {b.left + c.column, b.bottom - 1 - c.row},
            {b.right - 1 - c.column, b.bottom - 1 - c.row},
        };
        for (const ScreenPoint& p : corners)
            EXPECT_EQ(balloonCovers(l, p.x, p.y), c.covered)
                << c.dpi << " dpi, (" << c.column << ", " << c.row << ") from the corner at ("
                << p.x << ", " << p.y << ")";
    }
}

TEST(BalloonLayout, CoversTheBodyAndNothingJustOutsideItsSides) {
    for (const int dpi : {96, 192}) {
        const BalloonLayout l = layoutBalloon({84, 12}, {500, 400}, kScreen, dpi);
        const ScreenRect& b = l.body;
        const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
        struct Pixel {
            const char* what;
            int x, y;
            bool covered;
        };
        const Pixel pixels[] = {
            {"middle", midX, midY, true},
            {"top row", midX, b.top, true},
            {"above it", midX, b.top - 1, false},
            {"left column", b.left, midY, true},
            {"left of it", b.left - 1, midY, false},
            {"right column", b.right - 1, midY, true},
            {"right of it", b.right, midY, false},
            // The tail hangs from the bottom row on the left: the middle is clear of it.
            {"bottom row", midX, b.bottom - 1, true},
            {"below it", midX, b.bottom, false},
        };
        for (const Pixel& p : pixels)
            EXPECT_EQ(balloonCovers(l, p.x, p.y), p.covered) << p.what << " at " << dpi << " dpi";
    }
}

TEST(BalloonLayout, ItsShapeIsTheWindowsCoveredPixels) {
    const BalloonLayout l = layoutBalloon({84, 12}, {1000, 10}, kScreen); // below, tail right
    const BalloonShape shape = balloonShape(l);
    ASSERT_EQ(shape.width, l.window.width());
    ASSERT_EQ(shape.height, l.window.height());
    const auto covers = [&](int x, int y) {
        return shape.covers(x - l.window.left, y - l.window.top);
    };
    // Counted from the window's top-left, which here is the tip's row.
    EXPECT_TRUE(covers(l.tail[0].x, l.tail[0].y));
    EXPECT_FALSE(covers(l.tail[0].x + 1, l.tail[0].y));
    EXPECT_TRUE(covers(l.tail[0].x, l.tail[0].y + 1));
    EXPECT_TRUE(covers(l.body.left + 1, l.body.top + 8));
    EXPECT_FALSE(covers(l.body.left, l.body.top));
    EXPECT_FALSE(covers(l.window.right - 1, l.window.bottom - 1)); // shadow only
    // Beyond the window nothing is covered.
    EXPECT_FALSE(shape.covers(-1, 0));
    EXPECT_FALSE(shape.covers(0, shape.height));
    EXPECT_FALSE(shape.covers(shape.width, shape.height - 1));
}

// --- Placements of one balloon near the screen's edges ---------------------------------------

std::string describe(const ScreenRect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", r.left, r.top, r.right, r.bottom);
    return text;
}

constexpr PixelSize kExtent{84, 12}; // a body of 108 x 36

struct Placement {
    const char* name;
    ScreenPoint tip;
    bool below;
    bool tailRight;
};

// With kExtent on kScreen the body fits on the right while its right edge is at most 1024,
// that is for tip.x <= 1024 - 108 + 16 = 932, and fits above while its top is at least 0,
// that is for tip.y >= 36 + 15 = 51.
constexpr Placement kPlacements[] = {
    {"middle of the screen", {500, 400}, false, false},
    {"body's right edge on the screen's", {932, 400}, false, false},
    {"one pixel further right", {933, 400}, false, true},
    {"near the right edge", {1000, 400}, false, true},
    {"body's top on the screen's", {500, 51}, false, false},
    {"one pixel higher", {500, 50}, true, false},
    {"near the top", {500, 3}, true, false},
    {"top-right corner", {1007, 2}, true, true},
};

TEST(BalloonLayout, PutsTheTipAtThePointAndFlipsAtTheScreensRightAndTopEdges) {
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(c.name);
        const BalloonLayout l = layoutBalloon(kExtent, c.tip, kScreen);
        EXPECT_EQ(l.below, c.below);
        EXPECT_EQ(l.tailRight, c.tailRight);
        // The body holds the text with 12 pixels all round.
        EXPECT_EQ(l.body.right - l.body.left, kExtent.width + 24);
        EXPECT_EQ(l.body.bottom - l.body.top, kExtent.height + 24);
        // The tip is 16 columns in from the body's end and 16 rows beyond its edge row.
        EXPECT_EQ(l.tail[0].x, c.tip.x);
        EXPECT_EQ(l.tail[0].y, c.tip.y);
        if (c.tailRight)
            EXPECT_EQ(l.body.right - 1 - 16, c.tip.x);
        else
            EXPECT_EQ(l.body.left + 16, c.tip.x);
        const int edgeRow = c.below ? l.body.top : l.body.bottom - 1;
        EXPECT_EQ(c.below ? edgeRow - 16 : edgeRow + 16, c.tip.y);
        // The base: straight from the tip to the edge row, then 12 toward the body's middle.
        EXPECT_EQ(l.tail[1].x, c.tip.x);
        EXPECT_EQ(l.tail[1].y, edgeRow);
        EXPECT_EQ(l.tail[2].x, c.tailRight ? c.tip.x - 12 : c.tip.x + 12);
        EXPECT_EQ(l.tail[2].y, edgeRow);
        // Moved away from an edge, the body stays on the screen on that side.
        if (c.tailRight) {
            EXPECT_LE(l.body.right, kScreen.width);
        }
        if (c.below) {
            EXPECT_GE(l.body.top, 0);
        }
        // The window: body and tail, 8 more to the right and 6 more down for the shadow,
        // which lies 5 right and 3 down and spreads 3 each way.
        const ScreenRect shape{l.body.left, std::min(l.body.top, c.tip.y), l.body.right,
                               std::max(l.body.bottom, c.tip.y + 1)};
        const ScreenRect expected{shape.left, shape.top, shape.right + 8, shape.bottom + 6};
        EXPECT_TRUE(l.window == expected)
            << describe(l.window) << " expected " << describe(expected);
    }
}

TEST(BalloonLayout, GivesTheMiddleOfTheScreenItsExactPlaces) {
    // Worked out by hand from the measures: above the point, tail on the left.
    const BalloonLayout l = layoutBalloon({60, 24}, {300, 200}, kScreen);
    EXPECT_TRUE((l.body == ScreenRect{284, 137, 368, 185})) << describe(l.body);
    EXPECT_TRUE((l.window == ScreenRect{284, 137, 376, 207})) << describe(l.window);
}

TEST(BalloonLayout, KeepsRoomForTheTailUnderTheShortestText) {
    for (const PixelSize extent : {PixelSize{0, 0}, PixelSize{8, 12}, PixelSize{20, 12}}) {
        const BalloonLayout l = layoutBalloon(extent, {500, 400}, kScreen);
        EXPECT_EQ(l.body.right - l.body.left, kBalloonMinWidth) << extent.width;
        EXPECT_EQ(l.body.bottom - l.body.top, extent.height + 24) << extent.width;
    }
    const BalloonLayout wider = layoutBalloon({21, 12}, {500, 400}, kScreen);
    EXPECT_EQ(wider.body.right - wider.body.left, 45);
}

// A pixel given from the tip: `across` columns toward the body's middle, `along` rows
// toward the body. The same offsets must give the same answer in every placement.
ScreenPoint fromTip(const BalloonLayout& l, int across, int along) {
    return {l.tail[0].x + (l.tailRight ? -across : across),
            l.tail[0].y + (l.below ? along : -along)};
}

TEST(BalloonLayout, TailAndBodyCoverTheSamePixelsInEveryPlacement) {
    struct Pixel {
        const char* what;
        int across, along;
        bool covered;
    };
    const Pixel pixels[] = {
        {"tip", 0, 0, true},
        {"beyond the tip", 0, -1, false},
        {"outside the upright side at the tip", -1, 0, false},
        {"beside the tip", 1, 0, false},
        {"upright side next to the body", 0, 15, true},
        {"outside the upright side next to the body", -1, 15, false},
        {"last tail pixel next to the body (12 wide)", 11, 15, true},
        {"past the tail next to the body", 12, 15, false},
        {"half way: 7 wide", 6, 8, true},
        {"half way: past the tail", 7, 8, false},
        {"body's edge row over the tail", 0, 16, true},
        {"body's edge row far from the tail", 60, 16, true},
        {"body's end column, edge row: rounded off", -16, 16, false},
        {"body's end column, 8 rows in: straight", -16, 24, true},
        {"8 columns in, edge row: straight", -8, 16, true},
        {"before the body's end", -17, 24, false},
    };
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(c.name);
        const BalloonLayout l = layoutBalloon(kExtent, c.tip, kScreen);
        for (const Pixel& p : pixels) {
            const ScreenPoint at = fromTip(l, p.across, p.along);
            EXPECT_EQ(balloonCovers(l, at.x, at.y), p.covered) << p.what;
        }
        // Every corner of the body is rounded off, the sides between them are not.
        const ScreenRect& b = l.body;
        for (const ScreenPoint corner :
             {ScreenPoint{b.left, b.top}, ScreenPoint{b.right - 1, b.top},
              ScreenPoint{b.left, b.bottom - 1}, ScreenPoint{b.right - 1, b.bottom - 1}})
            EXPECT_FALSE(balloonCovers(l, corner.x, corner.y)) << corner.x << "," << corner.y;
        const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
        EXPECT_TRUE(balloonCovers(l, midX, b.top));
        EXPECT_TRUE(balloonCovers(l, midX, b.bottom - 1));
        EXPECT_TRUE(balloonCovers(l, b.left, midY));
        EXPECT_TRUE(balloonCovers(l, b.right - 1, midY));
        EXPECT_FALSE(balloonCovers(l, midX, b.top - 1));
        EXPECT_FALSE(balloonCovers(l, midX, b.bottom));
        EXPECT_FALSE(balloonCovers(l, b.left - 1, midY));
        EXPECT_FALSE(balloonCovers(l, b.right, midY));
    }
}

} // namespace
} // namespace moyuan
