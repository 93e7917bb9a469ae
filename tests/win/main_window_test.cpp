// The main window built from its form by the Win32 runtime, in this test process.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "state/control_ids.h"
#include "tests/win/main_form_fixture.h"
#include "tests/win/test_windows.h"

namespace moyuan {
namespace {

using testing_support::pumpMessages;
using testing_support::sameRect;
using testing_support::windowRect;

using MainWindowTest = testing_support::MainFormTest;

TEST_F(MainWindowTest, StartsCentredWithTheFormsSizeAndFrame) {
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(runtime_->property(kWindow, Property::Left), (screenW - 600) / 2);
    EXPECT_EQ(runtime_->property(kWindow, Property::Top), (screenH - 300) / 2);
    EXPECT_EQ(runtime_->property(kWindow, Property::Width), 600);
    EXPECT_EQ(runtime_->property(kWindow, Property::Height), 300);

    const LONG style = GetWindowLongW(window_, GWL_STYLE);
    const LONG exStyle = GetWindowLongW(window_, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the edges must not resize the window";
    EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_EQ(runtime_->property(kWindow, Property::Border), kBorderFixed);
}

TEST_F(MainWindowTest, ShowsTheBannerWithTheThreeButtonsInAColumnBesideIt) {
    RECT client{};
    GetClientRect(window_, &client);
    // A control's rectangle in the window's client area, as it is on the screen.
    const auto placeOf = [this](ControlId id) {
        RECT r = testing_support::windowRect(control(id));
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const ControlId shown[] = {图片框1, 按钮1, 按钮2, 按钮3};
    for (const ControlId id : shown) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        const RECT r = placeOf(id);
        EXPECT_TRUE(IsWindowVisible(control(id)));
        EXPECT_FALSE(IsRectEmpty(&r));
        // The banner may run on under the window's bottom edge; a button is seen whole.
        RECT inside{};
        IntersectRect(&inside, &r, &client);
        EXPECT_TRUE(id == 图片框1 || sameRect(inside, r)) << "cut off by the window's edge";
        for (const ControlId other : shown) {
            const RECT o = placeOf(other);
            EXPECT_TRUE(other == id || !IntersectRect(&inside, &r, &o)) << "overlaps " << std::hex << other;
        }
    }
    const RECT banner = placeOf(图片框1), first = placeOf(按钮1), second = placeOf(按钮2), third = placeOf(按钮3);
    EXPECT_EQ(banner.left, 0);
    EXPECT_EQ(banner.top, 0);
    EXPECT_GE(first.left, banner.right) << "the buttons lie right of the banner";
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(third.left, first.left);
    EXPECT_LT(first.top, second.top);
    EXPECT_LT(second.top, third.top);

    // Nothing else is seen: the capture surface has no area, the marker and the notices'
    // holder are hidden; the surface lies above the buttons, so that it takes them out of
    // reach when it covers the screen.
    const RECT surface = placeOf(画板1);
    EXPECT_TRUE(IsRectEmpty(&surface));
    EXPECT_FALSE(IsWindowVisible(control(画板2)));
    EXPECT_FALSE(IsWindowVisible(control(气球提示框1)));
    for (HWND below = GetWindow(control(画板1), GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT))
        if (below == control(按钮1)) return;
    ADD_FAILURE() << "截图 does not lie beneath the capture surface";
}

TEST_F(MainWindowTest, ButtonsCarryTheirCaptionsAndTabStops) {
    struct Expected {
        ControlId id;
        const wchar_t* caption;
    };
    for (const Expected& e : {Expected{按钮1, L"\u622A\u56FE"},                // 截图
                              Expected{按钮2, L"\u5B58\u50A8\u8DEF\u5F84"},    // 存储路径
                              Expected{按钮3, L"\u4FDD\u5B58"}}) {             // 保存
        wchar_t caption[32] = L"";
        GetWindowTextW(control(e.id), caption, 32);
        EXPECT_STREQ(caption, e.caption);
        const LONG style = GetWindowLongW(control(e.id), GWL_STYLE);
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "never a default button";
        EXPECT_TRUE(style & BS_MULTILINE);
    }
    wchar_t title[128] = L"";
    GetWindowTextW(window_, title, 128);
    EXPECT_EQ(std::wstring(title).rfind(L"\u58A8\u9E22\u622A\u56FE\u5DE5\u5177V2.0", 0), 0u)
        << "caption starts with 墨鸢截图工具V2.0";
}

TEST_F(MainWindowTest, SizesAndPlacesWriteIndependently) {
    struct Case {
        Property property;
        int value, expected;
    };
    const Case cases[] = {
        {Property::Width, -5, 0},   {Property::Height, -1, 0}, {Property::Width, 321, 321},
        {Property::Height, 123, 123}, {Property::Left, -40, -40}, {Property::Top, 17, 17},
    };
    for (ControlId id : {kWindow, 按钮2, 画板1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " property "
                                            << static_cast<int>(c.property) << " := " << c.value);
            const int before[4] = {runtime_->property(id, Property::Left), runtime_->property(id, Property::Top),
                                   runtime_->property(id, Property::Width), runtime_->property(id, Property::Height)};
            runtime_->setProperty(id, c.property, c.value);
            EXPECT_EQ(runtime_->property(id, c.property), c.expected);
            // Every other value stays.
            for (int i = 0; i < 4; ++i) {
                if (i != static_cast<int>(c.property)) {
                    EXPECT_EQ(runtime_->property(id, static_cast<Property>(i)), before[i]);
                }
            }
        }
    }
}

TEST_F(MainWindowTest, BorderChangesKeepTheOuterRectangle) {
    const RECT before = windowRect(window_);
    runtime_->setProperty(kWindow, Property::Border, kBorderNone);
    pumpMessages();
    EXPECT_TRUE(sameRect(windowRect(window_), before));
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, before.right - before.left) << "no frame: the client is the window";
    EXPECT_EQ(client.bottom, before.bottom - before.top);
    EXPECT_FALSE(GetWindowLongW(window_, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    runtime_->setProperty(kWindow, Property::Border, kBorderFixed);
    pumpMessages();
    EXPECT_TRUE(sameRect(windowRect(window_), before));
    GetClientRect(window_, &client);
    EXPECT_LT(client.right, before.right - before.left) << "the frame is back";
    EXPECT_TRUE(GetWindowLongW(window_, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(MainWindowTest, TheVisiblePropertyShowsAndHidesTheControl) {
    runtime_->setProperty(图片框1, Property::Visible, 0);
    EXPECT_FALSE(IsWindowVisible(control(图片框1)));
    runtime_->setProperty(图片框1, Property::Visible, 1);
    EXPECT_TRUE(IsWindowVisible(control(图片框1)));
}

TEST_F(MainWindowTest, ThePointerOverEachWindowFollowsItsCursorCode) {
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS), arrow = LoadCursorW(nullptr, IDC_ARROW);
    // What the pointer over the window's client area shows once the window has answered
    // WM_SETCURSOR, whatever it showed before.
    const auto pointerOver = [](HWND hwnd) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    for (const ControlId id : {kWindow, 画板1, 图片框1, 按钮1}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        runtime_->setBytesProperty(id, Property::Cursor, integerToBytes(kCursorCross));
        EXPECT_EQ(pointerOver(control(id)), cross);
        runtime_->setBytesProperty(id, Property::Cursor, integerToBytes(kCursorDefault));
        EXPECT_EQ(pointerOver(control(id)), arrow);
    }
}

TEST_F(MainWindowTest, ControlIdsAboveSixteenBitsStillRouteClicks) {
    // 按钮1's id is 0x16010002: WM_COMMAND carries only its low 16 bits (2, which is also
    // IDCANCEL). The click must still reach 按钮1's handler, which enters capture mode and
    // so hides the picture box.
    SendMessageW(control(按钮1), BM_CLICK, 0, 0);
    pumpMessages();
    EXPECT_EQ(runtime_->property(图片框1, Property::Visible), 0);
    EXPECT_EQ(runtime_->property(kWindow, Property::Border), kBorderNone);
}

// Presses and releases a key at the control with the focus, as the keyboard would.
void pressKey(UINT key) {
    const HWND target = GetFocus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, key, scan | 1);
    PostMessageW(target, WM_KEYUP, key, scan | 0xC0000001);
    pumpMessages();
}

TEST_F(MainWindowTest, CaptureModeTakesTheButtonsOutOfReachAndGivesTheFocusBack) {
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    pumpMessages();
    const WindowBounds start = windowBounds();
    // As after a click on "截图": the button has the focus; the space bar clicks it.
    SetFocus(control(按钮1));
    ASSERT_EQ(GetFocus(), control(按钮1));
    pressKey(VK_SPACE);
    ASSERT_EQ(runtime_->property(kWindow, Property::Border), kBorderNone) << "capture mode";
    ASSERT_EQ(state_.savedWindowBounds, start);

    // The capture surface holds the focus; the buttons under it take neither keys nor clicks.
    EXPECT_EQ(GetFocus(), control(画板1));
    for (const ControlId button : {按钮1, 按钮2, 按钮3}) {
        SCOPED_TRACE(testing::Message() << std::hex << button);
        EXPECT_FALSE(IsWindowEnabled(control(button)));
        EXPECT_TRUE(IsWindowVisible(control(button))) << "only covered";
    }
    // (Enter and Space act on the surface itself: they start and end a drag there.)
    for (const UINT key : {UINT{VK_TAB}, UINT{VK_UP}, UINT{VK_DOWN}, UINT{VK_LEFT}, UINT{VK_RIGHT}, UINT{'A'},
                           UINT{VK_F1}, UINT{VK_DELETE}})
        pressKey(key);
    // A click sent to "截图" or "保存" itself reaches no handler either: "截图" would save the
    // full-screen bounds, "保存" would show a notice (no folder is set).
    SendMessageW(control(按钮1), BM_CLICK, 0, 0);
    SendMessageW(control(按钮3), BM_CLICK, 0, 0);
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(按钮1 & 0xFFFF, BN_CLICKED),
                 reinterpret_cast<LPARAM>(control(按钮1)));
    pumpMessages();
    EXPECT_EQ(state_.savedWindowBounds, start);
    const HWND notice = FindWindowW(L"MoyuanBalloonNotice", nullptr);
    EXPECT_FALSE(notice && IsWindowVisible(notice)) << "a notice came up";
    EXPECT_EQ(windowBounds(),
              (WindowBounds{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));

    // A right click leaves: the buttons are back within reach and "截图" has the focus again.
    SendMessageW(control(画板1), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 200));
    pumpMessages();
    EXPECT_EQ(windowBounds(), start);
    for (const ControlId button : {按钮1, 按钮2, 按钮3}) EXPECT_TRUE(IsWindowEnabled(control(button)));
    EXPECT_EQ(GetFocus(), control(按钮1));
    pressKey(VK_SPACE);
    EXPECT_EQ(runtime_->property(kWindow, Property::Border), kBorderNone) << "the space bar clicks it again";
    SendMessageW(control(画板1), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 200));
    pumpMessages();
    EXPECT_EQ(windowBounds(), start);
}

TEST_F(MainWindowTest, AHiddenControlComesWithinReachAndGoesOutOfItAsItMovesOutFromUnderAPanelAndBack) {
    // The capture surface over the window, as in capture mode; "保存" hidden under it.
    runtime_->setProperty(画板1, Property::Width, 600);
    runtime_->setProperty(画板1, Property::Height, 300);
    runtime_->setProperty(按钮3, Property::Visible, 0);
    ASSERT_FALSE(IsWindowEnabled(control(按钮3))) << "a hidden control under the panel is out of reach too";

    runtime_->setProperty(按钮3, Property::Left, 700);
    EXPECT_TRUE(IsWindowEnabled(control(按钮3))) << "moved beyond the panel's right edge";
    runtime_->setProperty(按钮3, Property::Top, 120);
    runtime_->setProperty(按钮3, Property::Left, 464);
    EXPECT_FALSE(IsWindowEnabled(control(按钮3))) << "back under the panel";
    runtime_->setProperty(按钮3, Property::Height, 400);
    EXPECT_TRUE(IsWindowEnabled(control(按钮3))) << "grown beyond the panel's bottom edge";

    // The hidden marker lies above the panel: wherever it goes, nothing covers it, and it
    // covers nothing.
    for (const Bounds& b : {Bounds{101, 101, 198, 98}, Bounds{0, 0, 600, 300}, Bounds{460, 20, 100, 200}}) {
        runtime_->setProperty(画板2, Property::Left, b.left);
        runtime_->setProperty(画板2, Property::Top, b.top);
        runtime_->setProperty(画板2, Property::Width, b.width);
        runtime_->setProperty(画板2, Property::Height, b.height);
        EXPECT_TRUE(IsWindowEnabled(control(画板2)));
        EXPECT_FALSE(IsWindowEnabled(control(按钮1)));
        EXPECT_FALSE(IsWindowEnabled(control(按钮2)));
    }

    // The panel gone, every button is within reach again.
    runtime_->setProperty(画板1, Property::Width, 0);
    for (const ControlId button : {按钮1, 按钮2, 按钮3}) EXPECT_TRUE(IsWindowEnabled(control(button)));
}

} // namespace
} // namespace moyuan
