#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/portable/balloon_composition.h"
#include "runtime/portable/balloon_layout.h"

namespace moyuan {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kPainted = 0x00FFFFE1; // the body's background, a pale yellow
constexpr std::uint32_t kBorder = 0x00102030;

std::uint32_t bgr(int b, int g, int r) {
    return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(r) << 16;
}
int blueOf(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// A window of w x h whose shape is the rectangle `covered`, in window coordinates.
BalloonShape rectangleShape(int w, int h, ScreenRect covered) {
    BalloonShape shape{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int y = covered.top; y < covered.bottom; ++y)
        for (int x = covered.left; x < covered.right; ++x)
            shape.covered[static_cast<std::size_t>(y) * w + x] = 1;
    return shape;
}

struct Composed {
    int width;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Composed compose(const BalloonShape& shape, const BalloonMeasures& m, const BalloonInk& ink,
                 const std::vector<std::uint32_t>& beneath,
                 const std::vector<std::uint32_t>& painted) {
    Composed out{shape.width, std::vector<std::uint32_t>(beneath.size(), 0xDEADBEEF)};
    composeBalloon(shape, m, ink, painted, beneath, out.pixels);
    return out;
}

Composed compose(const BalloonShape& shape, const BalloonMeasures& m, const BalloonInk& ink,
                 std::uint32_t beneath) {
    const std::size_t count = static_cast<std::size_t>(shape.width) * shape.height;
    return compose(shape, m, ink, std::vector<std::uint32_t>(count, beneath),
                   std::vector<std::uint32_t>(count, kPainted));
}

// A 40 x 30 window with a 20 x 12 body at (6, 6): the default shadow (5 right, 3 down, blur
// reaching 3) falls on (11, 9) to (31, 21) and spreads to (8, 6) to (34, 24).
constexpr int kW = 40, kH = 30;
constexpr ScreenRect kBody{6, 6, 26, 18};
constexpr ScreenRect kShadowReach{8, 6, 34, 24};

bool inside(const ScreenRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

TEST(BalloonComposition, AFullyOpaqueBodyReplacesWhatIsBeneathAndItsEdgeIsTheBorder) {
    struct Case {
        const char* name;
        ScreenRect body;
    };
    const Case cases[] = {
        {"inside the window", kBody},
        {"against the window's top-left", {0, 0, 10, 8}},
        {"one pixel", {5, 5, 6, 6}},
        {"two pixels wide: all edge", {5, 5, 7, 15}},
        {"three wide: one column inside", {5, 5, 8, 15}},
    };
    // Beneath: a different colour in every pixel.
    std::vector<std::uint32_t> beneath(kW * kH);
    for (std::size_t i = 0; i < beneath.size(); ++i)
        beneath[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    const std::vector<std::uint32_t> painted(kW * kH, kPainted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BalloonShape shape = rectangleShape(kW, kH, c.body);
        const Composed out =
            compose(shape, BalloonMeasures{}, {kBorder, 255, 60}, beneath, painted);
        for (int y = c.body.top; y < c.body.bottom; ++y)
            for (int x = c.body.left; x < c.body.right; ++x) {
                const bool edge = x == c.body.left || x == c.body.right - 1 || y == c.body.top ||
                                  y == c.body.bottom - 1;
                ASSERT_EQ(out.at(x, y), (edge ? kBorder : kPainted) | kOpaque) << x << ", " << y;
            }
    }
}

TEST(BalloonComposition, ASeeThroughBodyBlendsOverWhatIsBeneath) {
    // At 230 of 255 a channel comes out (own x 230 + beneath x 25) / 255, rounded.
    struct Case {
        int own, beneath, blended;
    };
    const Case cases[] = {
        {255, 0, 230}, {0, 255, 25}, {100, 200, 110}, {200, 200, 200}, {0, 0, 0},
    };
    const BalloonShape shape = rectangleShape(kW, kH, kBody);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " over " << c.beneath);
        const std::vector<std::uint32_t> beneath(kW * kH, bgr(c.beneath, 0, 255));
        const std::vector<std::uint32_t> painted(kW * kH, bgr(c.own, 255, 0));
        const BalloonInk ink{bgr(c.own, 255, 0), kBalloonOpacity, kBalloonShadowPercent};
        const Composed out = compose(shape, BalloonMeasures{}, ink, beneath, painted);
        // Inside the body, on its border and where its own shadow lies under it alike.
        for (const auto& [x, y] : {std::pair{16, 12}, std::pair{6, 12}, std::pair{25, 17}}) {
            EXPECT_EQ(out.at(x, y), bgr(c.blended, 230, 25) | kOpaque) << x << ", " << y;
        }
    }
}

TEST(BalloonComposition, TheShadowLiesOnlyWhereTheBodyIsNot) {
    const BalloonShape shape = rectangleShape(kW, kH, kBody);
    const std::uint32_t beneath = bgr(200, 200, 200);
    const Composed withShadow = compose(shape, BalloonMeasures{}, {kBorder}, beneath);
    const Composed without =
        compose(shape, BalloonMeasures{}, {kBorder, kBalloonOpacity, 0}, beneath);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            if (inside(kBody, x, y)) {
                EXPECT_EQ(withShadow.at(x, y), without.at(x, y));
            } else {
                EXPECT_EQ(without.at(x, y), 0u);
                // Black laid over the grey beneath: darker or nothing.
                EXPECT_TRUE(withShadow.at(x, y) == 0 || blueOf(withShadow.at(x, y)) < 200);
            }
        }
}

TEST(BalloonComposition, TheBlurSpreadsTheShadowByItsReachAndNoFurther) {
    const BalloonShape shape = rectangleShape(kW, kH, kBody);
    const Composed out = compose(shape, BalloonMeasures{}, {kBorder}, bgr(200, 200, 200));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (inside(kBody, x, y)) continue;
            // Everywhere else the window is fully transparent: the screen shows what is beneath.
            EXPECT_EQ(out.at(x, y) != 0, inside(kShadowReach, x, y)) << x << ", " << y;
            EXPECT_TRUE(out.at(x, y) == 0 || (out.at(x, y) & kOpaque) == kOpaque) << x << ", " << y;
        }
    // Along the middle row the shadow is full in the two columns right of the body where the
    // blur sees only shadow: grey 200 under black at 60 % of 230/255 is 200 x (1 - 0.5412) =
    // 91.8. From there it lightens a column at a time to its last pixel, 5 + 3 beyond the body.
    const int row = 12;
    EXPECT_EQ(blueOf(out.at(26, row)), 92);
    EXPECT_EQ(blueOf(out.at(27, row)), 92);
    for (int x = 28; x < 34; ++x)
        EXPECT_GT(blueOf(out.at(x, row)), blueOf(out.at(x - 1, row))) << x;
    EXPECT_LT(blueOf(out.at(33, row)), 200);
    EXPECT_EQ(out.at(34, row), 0u);
    // Left of the body and above it the shadow does not reach.
    EXPECT_EQ(out.at(5, row), 0u);
    EXPECT_EQ(out.at(16, 5), 0u);
}

TEST(BalloonComposition, TheShadowKeepsItsDarknessAndReachAtEveryScale) {
    // A body wide and tall enough that the blur sees only shadow just right of it at every
    // scale; the grey 200 beneath comes out 92 there, as at 96 dpi.
    for (const int dpi : {96, 144, 192, 288, 384}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const BalloonMeasures m = balloonMeasuresAt(dpi);
        const ScreenRect body{10, 10, 110, 60};
        const int w = body.right + m.shadowDx + m.blurReach + 5;
        const int h = body.bottom + m.shadowDy + m.blurReach + 5;
        const Composed out = compose(rectangleShape(w, h, body), m, {kBorder}, bgr(200, 200, 200));
        const int row = 35;
        EXPECT_EQ(blueOf(out.at(body.right, row)), 92);
        const int last = body.right - 1 + m.shadowDx + m.blurReach;
        EXPECT_NE(out.at(last, row), 0u);
        EXPECT_EQ(out.at(last + 1, row), 0u);
        EXPECT_EQ(out.at(body.left - 1, row), 0u);
    }
}

TEST(BalloonComposition, OfALaidOutBalloonTouchesOnlyItsShapeAndShadow) {
    const BalloonLayout l = layoutBalloon({84, 12}, {500, 400}, {1024, 768});
    const BalloonShape shape = balloonShape(l);
    const std::size_t count = static_cast<std::size_t>(shape.width) * shape.height;
    const std::uint32_t beneath = bgr(90, 60, 40);
    // Composed in place, as the window does with its bitmap.
    std::vector<std::uint32_t> pixels(count, kPainted);
    composeBalloon(shape, l.measures, {kBorder}, pixels, std::vector<std::uint32_t>(count, beneath),
                   pixels);
    const Composed out{shape.width, pixels};
    const auto at = [&](int x, int y) { return out.at(x - l.window.left, y - l.window.top); };
    // Each channel (own x 230 + beneath x 25) / 255, rounded: the border (48, 32, 16) over
    // (90, 60, 40) and the background (225, 255, 255) over it.
    const std::uint32_t border = bgr(52, 35, 18) | kOpaque;
    EXPECT_EQ(at(l.tail[0].x, l.tail[0].y), border) << "the tip";
    EXPECT_EQ(at(l.body.left, (l.body.top + l.body.bottom) / 2), border) << "the left side";
    EXPECT_EQ(at(l.body.left + 20, l.body.top + 20), bgr(212, 236, 234) | kOpaque) << "inside";
    EXPECT_EQ(at(l.body.left, l.body.top), 0u) << "the rounded-off corner";
    EXPECT_EQ(at(l.tail[0].x - 1, l.tail[0].y), 0u) << "beside the tip, left of its shadow";
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_TRUE(pixels[i] == 0 || (pixels[i] & kOpaque) == kOpaque) << i;
}

TEST(BalloonComposition, TranslucentForASystemThatComposesItGivesTheSameOverAnyBeneath) {
    // Where the system lays the balloon over the screen itself, nothing beneath is read: each
    // pixel carries its alpha, its colour premultiplied. Over any screen, the system's blend
    // ("over", as UpdateLayeredWindow does it) gives what the program's own blend gives.
    const BalloonLayout l = layoutBalloon({84, 12}, {500, 400}, {1024, 768});
    const BalloonShape shape = balloonShape(l);
    const std::size_t count = static_cast<std::size_t>(shape.width) * shape.height;
    std::vector<std::uint32_t> painted(count, kPainted);
    for (std::size_t i = 0; i < count; i += 7) painted[i] = bgr(0, 0, 0); // some text
    std::vector<std::uint32_t> translucent(count, 0xDEADBEEF);
    composeBalloonTranslucent(shape, l.measures, {kBorder}, painted, translucent);

    const auto channelOf = [](std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    int bodyPixels = 0, shadowPixels = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int alpha = channelOf(translucent[i], 24);
        for (const int shift : {0, 8, 16}) ASSERT_LE(channelOf(translucent[i], shift), alpha) << "not premultiplied at " << i;
        if (alpha == kBalloonOpacity) ++bodyPixels;
        else if (alpha > 0) ++shadowPixels;
    }
    EXPECT_GT(bodyPixels, 84 * 12) << "the body is 10 % see-through";
    EXPECT_GT(shadowPixels, 100) << "the shadow is translucent";

    for (const std::uint32_t screen : {bgr(0, 0, 0), bgr(255, 255, 255), bgr(90, 60, 40), bgr(3, 200, 7)}) {
        SCOPED_TRACE(screen);
        std::vector<std::uint32_t> opaque(count);
        composeBalloon(shape, l.measures, {kBorder}, painted, std::vector<std::uint32_t>(count, screen), opaque);
        for (std::size_t i = 0; i < count; ++i) {
            const int alpha = channelOf(translucent[i], 24);
            if (alpha == 0) {
                EXPECT_EQ(opaque[i], 0u) << "the balloon touches " << i << " in one way only";
                continue;
            }
            for (const int shift : {0, 8, 16}) {
                const int system = channelOf(translucent[i], shift) + (channelOf(screen, shift) * (255 - alpha) + 127) / 255;
                EXPECT_NEAR(system, channelOf(opaque[i], shift), 1) << "pixel " << i;
            }
        }
    }
}

} // namespace
} // namespace moyuan
