// A drag on the frozen screen, with the real handlers on the Win32 runtime.
#include <gtest/gtest.h>

#include <windows.h>

#include "capture/capture_mode.h"
#include "capture/region_selection.h"
#include "state/control_ids.h"
#include "pictures/picture_bytes.h"
#include "runtime/win32/gdi_snapshot.h"
#include "tests/win/gdi_slots.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;

class CaptureMovesTest : public testing_support::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The loupe stands beside the cross: out of the way of the areas the tests read from
        // the screen.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
        pumpMessages();
        enterCaptureMode(*runtime_, state_);
        pumpMessages();
    }
    void TearDown() override {
        leaveCaptureMode(*runtime_, state_);
        MainFormTest::TearDown();
    }
    void move(int x, int y) {
        previewSelection(*runtime_, state_, {x, y, 0});
        pumpMessages();
    }
};

TEST_F(CaptureMovesTest, TheMarkersPictureIsWhatTheScreenShowsUnderIt) {
    // The picture of the marker comes from the panel's own bitmap; it must be the very bytes
    // that reading the screen there gives, in every direction of a drag.
    struct Drag {
        int startX, startY, x, y;
    };
    const Drag drags[] = {{100, 100, 300, 200}, {300, 100, 100, 200}, {100, 200, 300, 100},
                          {300, 200, 100, 100}, {0, 0, 50, 40},       {10, 10, 13, 90}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << d.startX << "," << d.startY << " -> " << d.x << "," << d.y);
        startDrag(state_, {d.startX, d.startY, 0});
        move(d.x, d.y);
        const HWND marker = reinterpret_cast<HWND>(runtime_->windowHandle(画板2));
        const PictureBytes fromScreen = gdi::snapshotWindowArea(marker);
        ASSERT_FALSE(fromScreen.empty());
        EXPECT_TRUE(state_.capturedPicture == fromScreen) << "the captured picture differs from the screen";
        EXPECT_EQ(state_.capturedPicture.size(), fromScreen.size());
    }
}

TEST_F(CaptureMovesTest, WhereThePanelIsNotAllShownTheMarkersPictureIsStillWhatTheScreenShows) {
    // The panel's bitmap holds the frozen screen everywhere; the screen does not show it where
    // a control lies over the panel or where the panel lies beyond the screen's edge. There
    // the picture must come from the screen. (Read right after the marker is placed: a move
    // would go on to change what the picture box shows.)
    struct Case {
        const char* name;
        bool boxShown;
        int windowLeft, windowTop;
        bool otherWindowOver; // another top-level window, always on top, over part of it
    };
    const Case cases[] = {
        {"the picture box over part of the area", true, 0, 0, false},
        {"the window pushed beyond the left edge", false, -150, 0, false},
        {"the window pushed beyond the top edge", false, 0, -90, false},
        {"another window over part of the area", false, 0, 0, true},
    };
    const win32::UniqueBrush colour(CreateSolidBrush(RGB(3, 200, 7)));
    ASSERT_TRUE(testing_support::registerTestClass(L"MoyuanTestColouredWindow", DefWindowProcW, colour.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::OwnedWindow other;
        if (c.otherWindowOver) {
            other.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                        L"MoyuanTestColouredWindow", L"", WS_POPUP, 300, 200, 120, 90, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
            ASSERT_TRUE(other);
            ShowWindow(other.get(), SW_SHOWNOACTIVATE);
            UpdateWindow(other.get());
        }
        runtime_->setProperty(图片框1, Property::Visible, c.boxShown ? 1 : 0);
        runtime_->setProperty(kWindow, Property::Left, c.windowLeft);
        runtime_->setProperty(kWindow, Property::Top, c.windowTop);
        const Bounds marker{121, 61, 378, 338};
        runtime_->setProperty(画板2, Property::Left, marker.left);
        runtime_->setProperty(画板2, Property::Top, marker.top);
        runtime_->setProperty(画板2, Property::Width, marker.width);
        runtime_->setProperty(画板2, Property::Height, marker.height);
        pumpMessages();
        const PictureBytes picture = runtime_->snapshot(runtime_->windowHandle(画板2));
        const PictureBytes fromScreen = gdi::snapshotWindowArea(control(画板2));
        ASSERT_EQ(fromScreen.size(), pictureBytesSize(marker.width, marker.height));
        EXPECT_TRUE(picture == fromScreen) << "the marker's picture differs from the screen";
    }
}

TEST_F(CaptureMovesTest, AThousandMovesLeaveNoGdiObjectBehind) {
    startDrag(state_, {100, 100, 0});
    move(300, 200); // the first move makes what later moves reuse
    const std::size_t before = testing_support::freeGdiSlots();
    const POINT ends[] = {{300, 200}, {40, 30}, {250, 20}, {20, 260}, {102, 150}};
    for (int i = 0; i < 1000; ++i) move(ends[i % 5].x, ends[i % 5].y);
    move(300, 200); // as before the count: the picture box holds a picture again
    EXPECT_EQ(testing_support::freeGdiSlots(), before);
}

} // namespace
} // namespace moyuan
