// A selection made with the keyboard on the frozen screen, with the real handlers on the Win32
// runtime: the arrows move the pointer, Enter and Space press and release where it is.
#include <gtest/gtest.h>

#include <windows.h>

#include "capture/capture_mode.h"
#include "state/control_ids.h"
#include "pictures/picture_bytes.h"
#include "tests/win/main_form_fixture.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;

class KeyboardSelection : public testing_support::FrozenScreenTest {
protected:
    // Puts the pointer there and waits until the system reports it there. (Under Wine the
    // X server's report of an earlier move of the pointer can still come in for a moment.)
    void placePointer(int x, int y) {
        for (int tries = 0; tries < 100; ++tries) {
            SetCursorPos(x, y);
            pumpMessages();
            Sleep(10);
            pumpMessages();
            const POINT p = pointer();
            if (p.x == x && p.y == y) return;
        }
        FAIL() << "the pointer does not stay at " << x << "," << y;
    }
    POINT pointer() {
        POINT p{};
        GetCursorPos(&p);
        return p;
    }
};

TEST_F(KeyboardSelection, ArrowsMoveThePointerAndEnterTakesTheAreaBetweenTwoPlaces) {
    placePointer(100, 100);
    press(VK_RETURN);
    EXPECT_EQ(state_.selecting, 1) << "Enter starts a drag at the pointer";
    EXPECT_EQ(state_.dragStartX, 100);
    EXPECT_EQ(state_.dragStartY, 100);
    for (int i = 0; i < 20; ++i) press(VK_RIGHT, true);
    for (int i = 0; i < 10; ++i) press(VK_DOWN, true);
    press(VK_LEFT);
    EXPECT_EQ(pointer().x, 299);
    EXPECT_EQ(pointer().y, 200);
    // Each move by key was a move of the drag: the marker is just inside the outline.
    EXPECT_EQ(runtime_->property(画板2, Property::Left), 101);
    EXPECT_EQ(runtime_->property(画板2, Property::Width), 197);
    EXPECT_EQ(runtime_->property(画板2, Property::Height), 98);
    press(VK_SPACE);
    EXPECT_FALSE(inCaptureMode()) << "Space ends a drag begun by key";
    EXPECT_EQ(state_.capturedPicture.size(), pictureBytesSize(197, 98));
}

TEST_F(KeyboardSelection, AClickEndsADragBegunByKeyWhereThePointerIs) {
    placePointer(300, 200);
    press(VK_SPACE);
    placePointer(150, 120);
    // The press of the click does not start another drag; its release ends this one.
    const LPARAM at = MAKELPARAM(150, 120);
    SendMessageW(control(画板1), WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(inCaptureMode());
    EXPECT_EQ(state_.dragStartX, 300);
    SendMessageW(control(画板1), WM_LBUTTONUP, 0, at);
    pumpMessages();
    EXPECT_FALSE(inCaptureMode());
    EXPECT_EQ(state_.capturedPicture.size(), pictureBytesSize(148, 78));
}

TEST_F(KeyboardSelection, OtherKeysDoNothingAndHeldKeysPressOnce) {
    placePointer(100, 100);
    for (const UINT key : {UINT{VK_TAB}, UINT{'A'}, UINT{VK_F1}, UINT{VK_HOME}}) press(key);
    EXPECT_EQ(state_.selecting, 0);
    // Enter held down repeats; only its first press counts.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
    SendMessageW(control(画板1), WM_KEYDOWN, VK_RETURN, scan | 1);
    SendMessageW(control(画板1), WM_KEYDOWN, VK_RETURN, scan | (1 << 30) | 1);
    SendMessageW(control(画板1), WM_KEYUP, VK_RETURN, scan | 0xC0000001);
    pumpMessages();
    EXPECT_TRUE(inCaptureMode());
    EXPECT_EQ(state_.selecting, 1);
}

using CaptureStart = testing_support::MainFormTest;

TEST_F(CaptureStart, AKeyOnTheButtonOfAMinimisedWindowStartsFromTheWindowRestored) {
    const WindowBounds normal = windowBounds();
    SetForegroundWindow(window_);
    SetFocus(control(按钮1));
    ShowWindow(window_, SW_MINIMIZE);
    pumpMessages();
    ASSERT_TRUE(IsIconic(window_));
    // The space bar on the focused "截图", as the minimised window takes it.
    SendMessageW(control(按钮1), BM_CLICK, 0, 0);
    pumpMessages();
    EXPECT_FALSE(IsIconic(window_));
    EXPECT_EQ(state_.savedWindowBounds, normal) << "capture mode saved the window as it is when restored";
    EXPECT_EQ(runtime_->property(kWindow, Property::Width), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(runtime_->property(kWindow, Property::Height), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_TRUE(IsWindowVisible(control(画板1)));
    SendMessageW(control(画板1), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    pumpMessages();
    EXPECT_EQ(windowBounds(), normal);
}

} // namespace
} // namespace moyuan
