#include <gtest/gtest.h>

#include "runtime/portable/display_scale.h"

namespace moyuan {
namespace {

TEST(DisplayScale, EveryNumberIsScaledAndRoundedToTheNearestPixel) {
    struct Case {
        int value, dpi, scaled;
    };
    const Case cases[] = {
        {600, 96, 600},  {300, 96, 300}, // 100 %: every number as it is
        {600, 120, 750}, {72, 120, 90},  {7, 120, 9},   {6, 120, 8},  // 7.5 rounds up
        {600, 144, 900}, {464, 144, 696}, {1, 144, 2},  {26, 144, 39},
        {600, 192, 1200}, {13, 192, 26},
        {-5, 144, -8},   {-1, 120, -1},  {0, 192, 0},   // halves away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.dpi << " dpi");
        EXPECT_EQ(scaleForDpi(c.value, c.dpi), c.scaled);
    }
    EXPECT_EQ(scaleForDpi(Bounds{464, 32, 72, 40}, 144), (Bounds{696, 48, 108, 60}));
    // From one scale to another, as when the window moves to another monitor.
    EXPECT_EQ(rescaleForDpi(Bounds{696, 48, 108, 60}, 144, 192), (Bounds{928, 64, 144, 80}));
}

} // namespace
} // namespace moyuan
