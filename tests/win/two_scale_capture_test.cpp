// Capture mode on a desktop of two scales. The window goes onto the primary monitor and back
// by writes of its own bounds, one edge at a time, and Windows tells it of a new scale in the
// middle of whichever write takes it across the monitors' boundary. It must still end where
// it was written, laid out for the scale of the monitor it is on. A move of the user's across
// the boundary takes the rectangle Windows suggests.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <tuple>

#include "capture/capture_mode.h"
#include "forms/main_form.h"
#include "pictures/picture_bytes.h"
#include "runtime/portable/display_scale.h"
#include "runtime/win32/dpi.h"
#include "runtime/win32/primary_screen.h"
#include "state/control_ids.h"
#include "tests/support/printers.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/two_scale_desktop.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;
using testing_support::ScaleChange;
using testing_support::Side;
using testing_support::TwoScaleDesktop;
using testing_support::TwoScaleLayout;

WindowBounds boundsOfRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

class TwoScaleTest : public testing_support::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        startDpi_ = win32::systemDpi();
        startFont_ = fontHeightOf(按钮1);
        screen_ = win32::primaryScreenSize();
    }
    void TearDown() override {
        desktop_.reset();
        MainFormTest::TearDown();
    }

    void useDesktop(const TwoScaleLayout& layout) {
        desktop_.reset(); // one desktop around the window at a time
        desktop_ = std::make_unique<TwoScaleDesktop>(window_, layout);
        pumpMessages();
    }
    // A move of the user's: the system moves the window, as at the end of a drag of its
    // caption, outside anything the program does.
    void moveByUser(int left, int top) {
        SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pumpMessages();
    }
    // The window's outer rectangle at that place, of the size the form gives it at `dpi`.
    WindowBounds windowAt(POINT place, int dpi) const {
        const Bounds size = scaleForDpi(form_.windows[0].window.place, dpi);
        return {place.x, place.y, size.width, size.height};
    }
    // The controls the program never moves where the form puts them at `dpi`, and the buttons'
    // font at that scale.
    void expectLaidOutFor(int dpi) {
        for (const ControlSpec& c : form_.windows[0].controls) {
            if (c.id == 画板1 || c.id == 画板2) continue; // the program places these itself
            SCOPED_TRACE(testing::Message() << std::hex << c.id);
            EXPECT_EQ(boundsOf(c.id), scaleForDpi(c.place, dpi));
        }
        for (ControlId button : {按钮1, 按钮2, 按钮3})
            EXPECT_EQ(fontHeightOf(button), rescaleForDpi(startFont_, startDpi_, dpi));
    }

    const FormDefinition form_ = mainForm(state_);
    int startDpi_ = 0, startFont_ = 0;
    win32::ScreenSize screen_;
    std::unique_ptr<TwoScaleDesktop> desktop_;
};

// Where the window lies before capture mode (on the 144-dpi monitor), and a place on the
// 96-dpi monitor for a move of the user's afterwards, from the primary screen's size.
struct CaptureCase {
    const char* name;
    TwoScaleLayout layout; // whether Windows asks WM_GETDPISCALEDSIZE is the other parameter
    POINT (*start)(int screenWidth, int screenHeight);
    POINT (*on96)(int screenWidth, int screenHeight);
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }
};

POINT nearTheTopLeft(int, int) { return {100, 100}; }

const CaptureCase kCaptureCases[] = {
    // Entering crosses to the primary at the write of the left edge; leaving crosses back there.
    {"OtherOnTheRight", {96, 144, Side::Right}, [](int w, int) { return POINT{w + 60, 40}; }, &nearTheTopLeft},
    // Leaving crosses at the write of the width.
    {"OtherOnTheLeft", {96, 144, Side::Left}, [](int w, int) { return POINT{-w / 2, 40}; }, &nearTheTopLeft},
    // Leaving crosses at the last write, the height's.
    {"OtherAbove", {96, 144, Side::Above}, [](int, int h) { return POINT{40, -h / 2}; }, &nearTheTopLeft},
    // From the primary, beside the other monitor: leaving crosses to it at the write of the
    // left edge (the window is still as wide as the screen) and back at the width's.
    {"PrimaryAt144OtherOnTheRight", {144, 96, Side::Right}, [](int w, int) { return POINT{w - 500, 40}; },
     [](int w, int) { return POINT{w + 40, 40}; }},
    // ... to it at the write of the top edge and back at the last write.
    {"PrimaryAt144OtherBelow", {144, 96, Side::Below}, [](int, int h) { return POINT{40, h - 300}; },
     [](int, int h) { return POINT{40, h + 40}; }},
};

class TwoScaleCapture : public TwoScaleTest,
                        public testing::WithParamInterface<std::tuple<CaptureCase, bool>> {
protected:
    void SetUp() override {
        TwoScaleTest::SetUp();
        ASSERT_GE(screen_.width, 1000) << "the cases' places need a screen of 1000 x 600 at least";
        ASSERT_GE(screen_.height, 600);
        const auto& [c, asks] = GetParam();
        layout_ = c.layout;
        layout_.asksScaledSize = asks;
        useDesktop(layout_);
        start_ = c.start(screen_.width, screen_.height);
        moveByUser(start_.x, start_.y);
        ASSERT_EQ(desktop_->windowDpi(), 144) << "the window starts on the 144-dpi monitor";
        ASSERT_EQ(windowBounds(), windowAt(start_, 144));
    }
    void TearDown() override {
        if (GetCapture()) ReleaseCapture();
        TwoScaleTest::TearDown();
    }
    void mouse(UINT message, int x, int y, WPARAM keys) {
        SendMessageW(control(画板1), message, keys, MAKELPARAM(x, y));
        pumpMessages();
    }
    // Every scale change since `first` came in a write of the program's: asked, the window
    // kept the size it was being given.
    void expectOwnSizesKept(std::size_t first) {
        for (std::size_t i = first; i < desktop_->changes().size(); ++i) {
            const ScaleChange& c = desktop_->changes()[i];
            if (!c.asked) continue;
            SCOPED_TRACE(testing::Message() << "scale change to " << c.dpi);
            EXPECT_TRUE(c.answered) << "WM_GETDPISCALEDSIZE is answered in a move of the program's";
            EXPECT_EQ(c.scaled.cx, c.pending.cx);
            EXPECT_EQ(c.scaled.cy, c.pending.cy);
        }
    }

    TwoScaleLayout layout_;
    POINT start_{};
};

TEST_P(TwoScaleCapture, TheWindowComesBackAtItsBoundsExactlyLaidOutForItsMonitor) {
    const WindowBounds before = windowBounds();
    const WindowBounds screen{0, 0, screen_.width, screen_.height};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::size_t changesBeforeEntering = desktop_->changes().size();
        enterCaptureMode(*runtime_, state_);
        pumpMessages();
        EXPECT_EQ(windowBounds(), screen) << "capture mode covers the primary screen exactly";
        EXPECT_EQ(desktop_->windowDpi(), layout_.primaryDpi);
        expectLaidOutFor(layout_.primaryDpi);

        // The frozen screen, the outline and the picture are in the screen's own pixels.
        EXPECT_EQ(boundsOf(画板1), (Bounds{0, 0, screen_.width, screen_.height}));
        mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        mouse(WM_MOUSEMOVE, 300, 200, MK_LBUTTON);
        EXPECT_EQ(boundsOf(画板2), (Bounds{101, 101, 198, 98}));
        EXPECT_EQ(state_.capturedPicture.size(), pictureBytesSize(198, 98));

        const std::size_t changesBeforeLeaving = desktop_->changes().size();
        // Left by the drag's release, or by a right press.
        if (round % 2 == 0) mouse(WM_LBUTTONUP, 300, 200, 0);
        else mouse(WM_RBUTTONDOWN, 300, 200, MK_LBUTTON | MK_RBUTTON);
        ASSERT_EQ(runtime_->property(kWindow, Property::Border), kBorderFixed) << "capture mode is left";
        EXPECT_GT(desktop_->changes().size(), changesBeforeLeaving) << "the way back crosses the boundary";

        EXPECT_EQ(windowBounds(), before) << "the window is back at exactly its bounds";
        EXPECT_EQ(desktop_->windowDpi(), 144);
        expectLaidOutFor(144);
        expectOwnSizesKept(changesBeforeEntering);
    }

    // A move of the user's is the user's again: it takes the rectangle Windows suggests.
    const std::size_t changesBefore = desktop_->changes().size();
    const POINT on96 = std::get<0>(GetParam()).on96(screen_.width, screen_.height);
    moveByUser(on96.x, on96.y);
    ASSERT_EQ(desktop_->changes().size(), changesBefore + 1);
    EXPECT_EQ(windowBounds(), boundsOfRect(desktop_->changes().back().suggested));
    EXPECT_EQ(windowBounds(), windowAt(on96, 96));
    expectLaidOutFor(96);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayScale, TwoScaleCapture, testing::Combine(testing::ValuesIn(kCaptureCases), testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<CaptureCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_PerMonitorV2" : "_PerMonitorV1");
    });

using DisplayScaleUsersMove = TwoScaleTest;

TEST_F(DisplayScaleUsersMove, TakesTheSuggestedRectangleBothWays) {
    for (const bool asks : {true, false}) {
        SCOPED_TRACE(asks ? "per-monitor v2" : "per-monitor v1");
        useDesktop({96, 144, Side::Right, asks});
        ASSERT_EQ(desktop_->windowDpi(), 96);

        const POINT onOther{screen_.width + 40, 30}, onPrimary{200, 100};
        moveByUser(onOther.x, onOther.y);
        ASSERT_EQ(desktop_->changes().size(), 1u);
        EXPECT_FALSE(desktop_->changes()[0].answered) << "the size scales with the scale";
        EXPECT_EQ(windowBounds(), boundsOfRect(desktop_->changes()[0].suggested));
        EXPECT_EQ(windowBounds(), windowAt(onOther, 144));
        expectLaidOutFor(144);

        moveByUser(onPrimary.x, onPrimary.y);
        ASSERT_EQ(desktop_->changes().size(), 2u);
        EXPECT_EQ(windowBounds(), boundsOfRect(desktop_->changes()[1].suggested));
        EXPECT_EQ(windowBounds(), windowAt(onPrimary, 96));
        expectLaidOutFor(96);
    }
}

} // namespace
} // namespace moyuan
