#include <gtest/gtest.h>

#include "runtime/portable/second_click.h"

namespace moyuan {
namespace {

constexpr std::uintptr_t kButton = 1, kSurface = 2;
constexpr DoubleClickLimits kLimits{500, 4, 4};

TEST(SecondClickFilter, DropsOnlyTheSecondClickOfADoubleClickBegunOnAnotherWindow) {
    struct Case {
        const char* name;
        std::uintptr_t firstOn;
        std::uint32_t afterMs;
        int dx, dy;
        bool guarded;
        bool dropped;
    };
    const Case cases[] = {
        {"a double-click, the second on the frozen screen", kButton, 90, 0, 0, true, true},
        {"at the edge of the time and place", kButton, 500, 2, -2, true, true},
        {"too late", kButton, 501, 0, 0, true, false},
        {"too far across", kButton, 90, 3, 0, true, false},
        {"too far down", kButton, 90, 0, -3, true, false},
        {"the first on the same window", kSurface, 90, 0, 0, true, false},
        {"a window the second click may reach", kButton, 90, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondClickFilter filter;
        const std::uint32_t first = 0xFFFFFF00u; // the clock wraps between the clicks
        EXPECT_FALSE(filter.dropPress(c.firstOn, false, first, 300, 200, kLimits));
        EXPECT_FALSE(filter.dropRelease(c.firstOn));
        EXPECT_EQ(filter.dropPress(kSurface, c.guarded, first + c.afterMs, 300 + c.dx, 200 + c.dy, kLimits), c.dropped);
        EXPECT_EQ(filter.dropRelease(kSurface), c.dropped) << "the release goes with its press";
        EXPECT_FALSE(filter.dropRelease(kSurface)) << "only that one release";
    }
}

TEST(SecondClickFilter, TheClickAfterADroppedOneActs) {
    SecondClickFilter filter;
    EXPECT_FALSE(filter.dropPress(kButton, false, 1000, 50, 50, kLimits));
    EXPECT_TRUE(filter.dropPress(kSurface, true, 1090, 50, 50, kLimits));
    EXPECT_TRUE(filter.dropRelease(kSurface));
    // A third press, as quick: a drag on the frozen screen begins.
    EXPECT_FALSE(filter.dropPress(kSurface, true, 1180, 50, 50, kLimits));
    EXPECT_FALSE(filter.dropRelease(kSurface));
}

} // namespace
} // namespace moyuan
