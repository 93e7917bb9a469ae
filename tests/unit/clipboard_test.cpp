// The captured picture on the clipboard: when a capture puts it there, when it does not, and
// Ctrl+C.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bmp_reader.h"
#include "tests/support/program_fixture.h"

namespace moyuan::test {
namespace {

const Bounds kStartBounds{660, 390, 600, 300};

// Another program's copy, which only a new picture may replace.
FakeFormRuntime::ClipboardContent copiedElsewhere() { return {"text", {'h', 'e', 'l', 'l', 'o'}}; }

FakeFormRuntime::ClipboardContent pictureContent(const PictureBytes& picture) {
    return {"picture", {picture.begin(), picture.end()}};
}

class Clipboard : public RunningProgram {
protected:
    // An earlier capture mode took a picture; since then something else was copied.
    void captureEarlierAndCopyElsewhere() {
        captureRegion(400, 300, 520, 380);
        ASSERT_EQ(runtime.clipboard, pictureContent(state().capturedPicture));
        earlierPicture = state().capturedPicture;
        runtime.clipboard = copiedElsewhere();
        runtime.windowAtClipboardCopies.clear();
    }

    PictureBytes earlierPicture;
};

// What a way through a capture mode leaves as the picture.
enum class Outcome {
    Takes,   // a picture of the area, of the given size
    Keeps,   // the earlier picture: no drag took place
    Empties, // no picture: a drag enclosed no pixel
};

// One way through a capture mode, from the "截图" click on.
struct Leaving {
    std::string name;
    std::function<void(FakeFormRuntime&)> inCaptureMode;
    Outcome outcome;
    std::pair<int, int> newPicture{};
    friend void PrintTo(const Leaving& leaving, std::ostream* os) { *os << leaving.name; }
};

void press(FakeFormRuntime& rt, EventCode code, int x, int y) { rt.mouse(画板1, code, x, y); }

const Leaving kLeavings[] = {
    {"DragAndRelease",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 100, 100);
         press(rt, EventCode::MouseMove, 300, 200);
         press(rt, EventCode::LeftRelease, 300, 200);
     },
     Outcome::Takes, {198, 98}},
    {"DragUpLeftAndRelease",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 300, 200);
         press(rt, EventCode::MouseMove, 250, 120);
         press(rt, EventCode::MouseMove, 100, 100);
         press(rt, EventCode::LeftRelease, 100, 100);
     },
     Outcome::Takes, {198, 98}},
    {"DragThenRightPress",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 100, 100);
         press(rt, EventCode::MouseMove, 300, 200);
         press(rt, EventCode::RightPress, 300, 200);
     },
     Outcome::Takes, {198, 98}},
    {"RightPressAlone", [](FakeFormRuntime& rt) { press(rt, EventCode::RightPress, 500, 500); },
     Outcome::Keeps},
    {"PressAndReleaseWithoutMove",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 100, 100);
         press(rt, EventCode::LeftRelease, 100, 100);
     },
     Outcome::Keeps},
    {"MovesWithoutPressThenRightPress",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::MouseMove, 300, 200);
         press(rt, EventCode::RightPress, 300, 200);
     },
     Outcome::Keeps},
    {"DragOfTwoPixels",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 100, 100);
         press(rt, EventCode::MouseMove, 102, 150);
         press(rt, EventCode::LeftRelease, 102, 150);
     },
     Outcome::Empties},
    {"DragBackToTheStartRow",
     [](FakeFormRuntime& rt) {
         press(rt, EventCode::LeftPress, 100, 100);
         press(rt, EventCode::MouseMove, 300, 200);
         press(rt, EventCode::MouseMove, 300, 101);
         press(rt, EventCode::LeftRelease, 300, 101);
     },
     Outcome::Empties},
};

class WaysThroughCaptureMode : public Clipboard, public testing::WithParamInterface<Leaving> {};

TEST_P(WaysThroughCaptureMode, OnlyAPictureTakenInThisCaptureModeReachesTheBoxAndTheClipboard) {
    captureEarlierAndCopyElsewhere();
    const Bounds earlierMarker = runtime.bounds(画板2);
    enterCaptureMode();
    GetParam().inCaptureMode(runtime);
    ASSERT_EQ(runtime.bounds(kWindow), kStartBounds) << "capture mode has ended";

    switch (GetParam().outcome) {
    case Outcome::Takes: {
        const std::optional<Image> taken = readBmp(state().capturedPicture);
        ASSERT_TRUE(taken.has_value());
        EXPECT_EQ(std::pair(taken->width, taken->height), GetParam().newPicture);
        EXPECT_EQ(runtime.picture(图片框1), state().capturedPicture);
        EXPECT_EQ(runtime.clipboard, pictureContent(state().capturedPicture));
        // Once, and only with the window back where it was.
        EXPECT_EQ(runtime.windowAtClipboardCopies, std::vector<Bounds>{kStartBounds});
        return;
    }
    case Outcome::Keeps:
        // The earlier picture stays the picture: in the box, to be saved, on Ctrl+C.
        EXPECT_EQ(state().capturedPicture, earlierPicture);
        EXPECT_EQ(runtime.picture(图片框1), earlierPicture);
        EXPECT_EQ(runtime.bounds(画板2), earlierMarker);
        break;
    case Outcome::Empties:
        EXPECT_TRUE(state().capturedPicture.empty());
        EXPECT_TRUE(runtime.picture(图片框1).empty());
        break;
    }
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    EXPECT_TRUE(runtime.windowAtClipboardCopies.empty());
}

INSTANTIATE_TEST_SUITE_P(Leavings, WaysThroughCaptureMode, testing::ValuesIn(kLeavings),
                         [](const testing::TestParamInfo<Leaving>& info) { return info.param.name; });

TEST_F(Clipboard, TheFirstCaptureOfTheProgramIsOnTheClipboard) {
    runtime.clipboard = copiedElsewhere();
    captureRegion(100, 100, 300, 200);
    ASSERT_EQ(state().capturedPicture.size(), 58'462u);
    EXPECT_EQ(runtime.clipboard, pictureContent(state().capturedPicture));
}

TEST_F(Clipboard, CtrlCWithoutAPictureLeavesTheClipboard) {
    runtime.clipboard = copiedElsewhere();
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    // Nor after a capture mode that took nothing.
    enterCaptureMode();
    runtime.mouse(画板1, EventCode::RightPress, 10, 10);
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    EXPECT_TRUE(runtime.windowAtClipboardCopies.empty());
}

TEST_F(Clipboard, CtrlCPutsTheLastPictureBackAfterSomethingElseWasCopied) {
    captureEarlierAndCopyElsewhere();
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, pictureContent(earlierPicture));
    EXPECT_EQ(state().capturedPicture, earlierPicture);
    EXPECT_EQ(runtime.picture(图片框1), earlierPicture);

    // A capture mode left without a new picture keeps the earlier one for Ctrl+C.
    runtime.clipboard = copiedElsewhere();
    enterCaptureMode();
    runtime.mouse(画板1, EventCode::RightPress, 10, 10);
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, pictureContent(earlierPicture));
}

TEST_F(Clipboard, CtrlCOnTheFrozenScreenDoesNothing) {
    captureEarlierAndCopyElsewhere();
    enterCaptureMode();
    runtime.pressCtrlC();
    drag(100, 100, 300, 200);
    runtime.pressCtrlC(); // a picture of this capture mode exists now: still nothing
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    EXPECT_EQ(runtime.border(kWindow), kBorderNone) << "still capturing";
}

TEST_F(Clipboard, AClipboardHeldElsewhereLosesNothingAndCtrlCTriesAgain) {
    runtime.clipboard = copiedElsewhere();
    runtime.clipboardHeldElsewhere = true;
    captureRegion(100, 100, 300, 200);

    EXPECT_EQ(runtime.clipboard, copiedElsewhere());
    EXPECT_EQ(runtime.bounds(kWindow), kStartBounds);
    const PictureBytes captured = state().capturedPicture;
    ASSERT_EQ(captured.size(), 58'462u);
    EXPECT_EQ(runtime.picture(图片框1), captured);
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, copiedElsewhere());

    runtime.clipboardHeldElsewhere = false;
    runtime.pressCtrlC();
    EXPECT_EQ(runtime.clipboard, pictureContent(captured));
    EXPECT_EQ(state().capturedPicture, captured);
}

} // namespace
} // namespace moyuan::test
