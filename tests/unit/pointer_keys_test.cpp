#include <gtest/gtest.h>

#include "runtime/portable/pointer_keys.h"

#include <vector>

namespace moyuan {
namespace {

TEST(PointerKeys, ArrowsMoveOnePixelShiftTenNeverOffTheScreen) {
    struct Case {
        PointerPosition at;
        ArrowKey key;
        bool shift;
        PointerPosition to;
    };
    constexpr int w = 1024, h = 768;
    const Case cases[] = {
        {{500, 300}, ArrowKey::Left, false, {499, 300}},  {{500, 300}, ArrowKey::Right, false, {501, 300}},
        {{500, 300}, ArrowKey::Up, false, {500, 299}},    {{500, 300}, ArrowKey::Down, false, {500, 301}},
        {{500, 300}, ArrowKey::Left, true, {490, 300}},   {{500, 300}, ArrowKey::Down, true, {500, 310}},
        // At each edge, and within ten of it.
        {{0, 300}, ArrowKey::Left, false, {0, 300}},      {{4, 300}, ArrowKey::Left, true, {0, 300}},
        {{1023, 300}, ArrowKey::Right, false, {1023, 300}}, {{1019, 300}, ArrowKey::Right, true, {1023, 300}},
        {{500, 0}, ArrowKey::Up, false, {500, 0}},        {{500, 9}, ArrowKey::Up, true, {500, 0}},
        {{500, 767}, ArrowKey::Down, false, {500, 767}},  {{500, 760}, ArrowKey::Down, true, {500, 767}},
        // A pointer somewhere off this screen (another monitor) comes onto it.
        {{-50, 900}, ArrowKey::Right, false, {0, 767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " key " << static_cast<int>(c.key)
                                        << (c.shift ? " with Shift" : ""));
        const PointerPosition to = pointerMovedBy(c.at, c.key, c.shift, w, h);
        EXPECT_EQ(to.x, c.to.x);
        EXPECT_EQ(to.y, c.to.y);
    }
}

TEST(PointerKeys, APlaceBeyondTheScreenCountsAtItsNearestPixel) {
    // Where a drag's pointer lies on another monitor, or past the edge the surface covers.
    struct Case {
        PointerPosition at, counts;
    };
    const Case cases[] = {
        {{500, 300}, {500, 300}},   {{0, 0}, {0, 0}},        {{1023, 767}, {1023, 767}},
        {{-1, 300}, {0, 300}},      {{1024, 300}, {1023, 300}}, {{500, -40}, {500, 0}},
        {{500, 768}, {500, 767}},   {{-3000, 5000}, {0, 767}},  {{70000, -70000}, {1023, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(clampedToScreen(c.at, 1024, 768), c.counts);
    }
}

} // namespace
} // namespace moyuan

namespace moyuan {
namespace {

TEST(KeyboardPointer, LateReportsOfEarlierPlacesAreNoMovesAndTheMouseTakesOver) {
    KeyboardPointer pointer;
    EXPECT_TRUE(pointer.reported({40, 50}, 1000)) << "the mouse put it there";
    EXPECT_EQ(pointer.where({40, 50}), (PointerPosition{40, 50})) << "from where the system says";
    pointer.placed({40, 50}, {41, 50}, 1010);
    pointer.placed({41, 50}, {42, 50}, 1020);
    pointer.placed({42, 50}, {43, 50}, 1030);
    // The system still says 41 (its reports of the moves come late): the arrows know better.
    EXPECT_EQ(pointer.where({41, 50}), (PointerPosition{43, 50}));
    EXPECT_FALSE(pointer.reported({41, 50}, 1031)) << "the late report of an earlier place";
    EXPECT_TRUE(pointer.reported({43, 50}, 1032)) << "the report of where the arrows put it (42's left out)";
    EXPECT_FALSE(pointer.reported({42, 50}, 1033)) << "a report of 42 after all, later still";
    EXPECT_FALSE(pointer.reported({40, 50}, 1034)) << "and of where they started";
    EXPECT_EQ(pointer.where({42, 50}), (PointerPosition{43, 50}));
    // Well after the last arrow, the mouse moves it back to where the arrows started: a move
    // of the user's, and from then on the arrows start from where the system says.
    EXPECT_TRUE(pointer.reported({40, 50}, 1030 + KeyboardPointer::kLateMs + 1));
    EXPECT_EQ(pointer.where({40, 50}), (PointerPosition{40, 50}));
}

TEST(KeyboardPointer, ABurstOfHundredsOfPressesLosesNoneToItsLateReports) {
    // Keys sent with no pause between them: the system's reports of the first places come
    // in after the last press, all within a moment of it.
    // A busy machine: the burst takes 1.5 s, a press every 5 ms, and the reports lag behind.
    KeyboardPointer pointer;
    const PointerPosition start{1800, 500};
    std::vector<PointerPosition> places{start};
    for (std::uint32_t i = 0; i < 300; ++i) {
        // (The system still says the pointer is where it started.)
        const PointerPosition from = pointer.where(start);
        const PointerPosition to = pointerMovedBy(from, ArrowKey::Left, i % 2 == 0, 1920, 1080);
        pointer.placed(from, to, 5000 + 5 * i);
        places.push_back(to);
    }
    const PointerPosition last = places.back();
    EXPECT_EQ(last, (PointerPosition{1800 - 150 * 10 - 150, 500})) << "a press was lost";
    for (std::size_t i = 0; i + 1 < places.size(); ++i)
        EXPECT_FALSE(pointer.reported(places[i], 5000 + 5 * 299 + 100)) << "the late report of place " << i;
    EXPECT_EQ(pointer.where(start), last) << "the next arrow starts where the last one put it";

    // After a pause, the next press: a late report of where it left is still no move, but the
    // places of long ago are forgotten, and a report of one of them is the mouse's.
    pointer.placed(last, {last.x, 501}, 9000);
    EXPECT_FALSE(pointer.reported(last, 9001));
    EXPECT_TRUE(pointer.reported(places[1], 9002));
}

TEST(KeyboardPointer, TheMouseTakesOverAtOnceFromAPlaceTheArrowsNeverPutItAt) {
    KeyboardPointer pointer;
    pointer.placed({100, 100}, {101, 100}, 0xFFFFFFF0u); // the clock about to wrap around
    EXPECT_FALSE(pointer.reported({100, 100}, 0xFFFFFFF8u));
    EXPECT_TRUE(pointer.reported({101, 100}, 4u));
    EXPECT_FALSE(pointer.reported({100, 100}, 8u)) << "still soon after, across the wrap";
    EXPECT_TRUE(pointer.reported({250, 60}, 9u));
    EXPECT_EQ(pointer.where({250, 60}), (PointerPosition{250, 60}));
}

} // namespace
} // namespace moyuan
