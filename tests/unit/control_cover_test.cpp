/*
 * Checks controlsUnderPanels, which takes the form's controls ordered topmost first and reports
 * each one lying wholly inside a visible draw panel above it, paired with that panel. Every case
 * in the table gives a stacking and the exact pairs expected back, in order. The cases pin the
 * edges one pixel at a time, along with hidden, zero-sized and non-panel controls and overflow at
 * the limits of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "runtime/portable/control_cover.h"

namespace moyuan {
namespace {

using K = ControlKind;

// Only distinctness matters here; the function matches controls by id.
constexpr ControlId kPanel = 1, kButton = 2, kOtherPanel = 3, kBox = 4;

// The name labels failures through SCOPED_TRACE, and covered lists the expected pairs in the order
// the function must return them.
struct CoverCase {
    const char* name;
    std::vector<StackedControl> topmostFirst;
    std::vector<CoveredControl> covered;
};

// Left, top, width and height, so the button spans x 464 to 536 and y 32 to 72. A panel of width
// 535 ends one pixel short of 536, and one starting at y 33 misses row 32.
const Bounds kButtonPlace{464, 32, 72, 40};

TEST(ControlCover, AControlIsOutOfReachOnlyWhollyUnderAVisiblePanelAboveIt) {
    const CoverCase cases[] = {
        {"panel over the whole window",
         {{kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {{kButton, kPanel}}},
        {"panel exactly the button's size",
         {{kPanel, K::DrawPanel, true, kButtonPlace}, {kButton, K::Button, true, kButtonPlace}},
         {{kButton, kPanel}}},
        {"panel one pixel short on the right",
         {{kPanel, K::DrawPanel, true, {0, 0, 535, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"panel one pixel short at the top",
         {{kPanel, K::DrawPanel, true, {0, 33, 1920, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"panel below the button",
         {{kButton, K::Button, true, kButtonPlace}, {kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}}},
         {}},
        {"hidden panel",
         {{kPanel, K::DrawPanel, false, {0, 0, 1920, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"panel of width 0, as outside capture mode",
         {{kPanel, K::DrawPanel, true, {0, 0, 0, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"panel as wide as the window but of height 0",
         {{kPanel, K::DrawPanel, true, {0, 0, 1920, 0}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"a picture box covers nothing",
         {{kBox, K::PictureBox, true, {0, 0, 1920, 1080}}, {kButton, K::Button, true, kButtonPlace}},
         {}},
        {"a button without area is never covered",
         {{kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}}, {kButton, K::Button, true, {10, 10, 0, 5}}},
         {}},
        {"a hidden button under the panel still is",
         {{kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}}, {kButton, K::Button, false, kButtonPlace}},
         {{kButton, kPanel}}},
        {"a panel over part of it does not count, one below that holds it all does",
         {{kOtherPanel, K::DrawPanel, true, {464, 32, 10, 10}},
          {kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}},
          {kButton, K::Button, true, kButtonPlace}},
         {{kButton, kPanel}}},
        {"of two panels that hold it all, the topmost counts",
         {{kOtherPanel, K::DrawPanel, true, {400, 0, 200, 200}},
          {kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}},
          {kButton, K::Button, true, kButtonPlace}},
         {{kButton, kOtherPanel}}},
        {"a panel under another panel is out of reach too",
         {{kPanel, K::DrawPanel, true, {0, 0, 1920, 1080}},
          {kOtherPanel, K::DrawPanel, true, {400, 0, 200, 200}},
          {kButton, K::Button, true, kButtonPlace}},
         {{kOtherPanel, kPanel}, {kButton, kPanel}}},
        {"extreme places do not overflow",
         {{kPanel, K::DrawPanel, true, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
          {kButton, K::Button, true, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}},
         {}},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CoveredControl> covered = controlsUnderPanels(c.topmostFirst);
        // Checking sizes first with ASSERT stops the loop below before it indexes past the shorter
        // vector.
        ASSERT_EQ(covered.size(), c.covered.size());
        // Comparing by index requires the same order, so stacking order, topmost first, carries
        // into the result, as in the case where kOtherPanel is reported before kButton.
        for (std::size_t i = 0; i < covered.size(); ++i) {
            EXPECT_EQ(covered[i].control, c.covered[i].control) << i;
            EXPECT_EQ(covered[i].panel, c.covered[i].panel) << i;
        }
    }
}

} // namespace
} // namespace moyuan
