// A drag on the frozen screen holds the mouse until it ends, as Windows requires for the moves
// and the release over other windows and beyond the screen to reach it; losing the hold ends
// the drag as a right press does.
#include <gtest/gtest.h>

#include <windows.h>

#include "capture/capture_mode.h"
#include "pictures/picture_bytes.h"
#include "runtime/win32/gdi_snapshot.h"
#include "state/control_ids.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/picture_crop.h"
#include "tests/win/test_clipboard.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;

// A mouse message's place as the system packs it: two signed 16-bit values.
LPARAM packedPlace(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

LRESULT CALLBACK plainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class DragHold : public testing_support::FrozenScreenTest {
protected:
    void SetUp() override {
        FrozenScreenTest::SetUp();
        surface_ = control(画板1);
        screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
        screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    }
    void TearDown() override {
        FrozenScreenTest::TearDown();
        if (GetCapture()) ReleaseCapture();
    }

    Bounds markerBounds() {
        return {runtime_->property(画板2, Property::Left), runtime_->property(画板2, Property::Top),
                runtime_->property(画板2, Property::Width), runtime_->property(画板2, Property::Height)};
    }
    void mouse(UINT message, int x, int y, WPARAM keys = 0) {
        SendMessageW(surface_, message, keys, packedPlace(x, y));
        pumpMessages();
    }

    HWND surface_ = nullptr;
    int screenWidth_ = 0, screenHeight_ = 0;
};

TEST_F(DragHold, TheSurfaceHoldsTheMouseFromTheStartOfADragToItsEnd) {
    struct Way {
        const char* name;
        bool byKey;
    };
    for (const Way way : {Way{"begun and ended with the button", false}, Way{"begun and ended with Enter", true}}) {
        SCOPED_TRACE(way.name);
        if (!inCaptureMode()) enterCaptureMode(*runtime_, state_);
        pumpMessages();
        SetCursorPos(100, 100);
        pumpMessages();
        EXPECT_EQ(GetCapture(), nullptr) << "nothing holds the mouse before the drag";
        if (way.byKey) press(VK_RETURN);
        else mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        EXPECT_EQ(state_.selecting, 1);
        EXPECT_EQ(GetCapture(), surface_) << "the surface holds the mouse during the drag";
        mouse(WM_MOUSEMOVE, 300, 200, way.byKey ? 0 : MK_LBUTTON);
        EXPECT_EQ(GetCapture(), surface_);
        if (way.byKey) press(VK_RETURN);
        else mouse(WM_LBUTTONUP, 300, 200);
        EXPECT_FALSE(inCaptureMode());
        EXPECT_EQ(GetCapture(), nullptr) << "the surface lets go when the drag ends";
    }
}

TEST_F(DragHold, MovesAndTheReleaseBeyondTheSurfaceCountAtTheScreensNearestPixel) {
    // Once the surface holds the mouse, places left of and above it are negative and places
    // beyond the screen's right and bottom edges lie past its size.
    const int w = screenWidth_, h = screenHeight_;
    struct Case {
        const char* name;
        POINT start, end;
        Bounds marker; // where the move puts the marker, and so the picture's area
    };
    const Case cases[] = {
        {"up and left, off the screen", {100, 100}, {-50, -30}, {1, 1, 98, 98}},
        {"down and right, off the screen", {100, 100}, {w + 100, h + 300}, {101, 101, w - 103, h - 103}},
        {"down and left, off the screen", {100, 100}, {-20, h + 500}, {1, 101, 98, h - 103}},
        {"up and right, off the screen", {100, 300}, {w + 7, -9}, {101, 1, w - 103, 298}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (inCaptureMode()) leaveCaptureMode(*runtime_, state_);
        pumpMessages();
        // The screen as capture mode freezes it.
        const PictureBytes frozen = gdi::snapshotScreen();
        enterCaptureMode(*runtime_, state_);
        pumpMessages();
        mouse(WM_LBUTTONDOWN, c.start.x, c.start.y, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, c.end.x, c.end.y, MK_LBUTTON);
        EXPECT_EQ(markerBounds(), c.marker);
        // The picture is the frozen screen there, inside the outline. (The screen itself shows
        // the loupe beside the cross over part of it.)
        const PictureBytes taken = state_.capturedPicture;
        ASSERT_EQ(taken.size(), pictureBytesSize(c.marker.width, c.marker.height));
        EXPECT_TRUE(testing_support::croppedPicture(frozen, c.marker) == taken) << "the picture is not the frozen screen's area";
        mouse(WM_LBUTTONUP, c.end.x, c.end.y);
        EXPECT_FALSE(inCaptureMode()) << "a release anywhere ends the drag";
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(state_.capturedPicture == taken);
    }
}

TEST_F(DragHold, LosingTheMouseInTheMiddleOfADragEndsItAsARightPressDoes) {
    ASSERT_TRUE(testing_support::registerTestClass(L"MoyuanTestPlainWindow", plainWindowProc));
    struct Way {
        const char* name;
        bool otherWindowTakesTheMouse; // else the system cancels the mode (WM_CANCELMODE)
    };
    for (const Way way : {Way{"another window takes the mouse", true}, Way{"the system cancels the mode", false}}) {
        SCOPED_TRACE(way.name);
        // A picture from a drag before, on the clipboard and in the program state.
        if (!inCaptureMode()) enterCaptureMode(*runtime_, state_);
        pumpMessages();
        mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, 300, 200, MK_LBUTTON);
        mouse(WM_LBUTTONUP, 300, 200);
        const PictureBytes earlier = state_.capturedPicture;
        ASSERT_EQ(earlier.size(), pictureBytesSize(198, 98));
        ASSERT_TRUE(testing_support::copyTextToClipboard(L"copied elsewhere"));

        enterCaptureMode(*runtime_, state_);
        pumpMessages();
        mouse(WM_LBUTTONDOWN, 400, 400, MK_LBUTTON);
        ASSERT_EQ(GetCapture(), surface_);
        testing_support::OwnedWindow other;
        if (way.otherWindowTakesTheMouse) {
            other.reset(CreateWindowExW(0, L"MoyuanTestPlainWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
            ASSERT_TRUE(other);
            SetCapture(other.get());
        } else {
            SendMessageW(surface_, WM_CANCELMODE, 0, 0);
        }
        pumpMessages();
        EXPECT_FALSE(inCaptureMode()) << "nothing stays half-dragged";
        EXPECT_EQ(state_.selecting, 0);
        EXPECT_TRUE(state_.capturedPicture == earlier) << "no new picture";
        // Later moves and a release do nothing: the surface has no size now.
        mouse(WM_MOUSEMOVE, 500, 500, MK_LBUTTON);
        mouse(WM_LBUTTONUP, 500, 500);
        EXPECT_TRUE(state_.capturedPicture == earlier);
        if (GetCapture() == other.get()) ReleaseCapture();
        const auto clipboard = testing_support::openClipboardPatiently(nullptr);
        ASSERT_TRUE(clipboard);
        EXPECT_EQ(testing_support::clipboardText(), std::wstring(L"copied elsewhere"))
            << "the clipboard keeps what it held";
    }
}

TEST_F(DragHold, TheSurfacesOwnLetGoEndsNoDragOfTheNextCaptureMode) {
    // Each drag's let-go is reported to the surface after the drag has ended; the next drag
    // must not take that report for a loss of its own hold.
    for (int i = 0; i < 3; ++i) {
        if (!inCaptureMode()) enterCaptureMode(*runtime_, state_);
        pumpMessages();
        mouse(WM_LBUTTONDOWN, 100 + i, 100, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, 300, 200, MK_LBUTTON);
        EXPECT_TRUE(inCaptureMode());
        mouse(WM_LBUTTONUP, 300, 200);
        EXPECT_FALSE(inCaptureMode());
        EXPECT_EQ(state_.capturedPicture.size(), pictureBytesSize(198 - i, 98));
    }
}

} // namespace
} // namespace moyuan
