// The notice balloon on the screen: what it puts there, when it goes away, and
// that it neither takes the focus nor keeps GDI objects.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/portable/balloon_composition.h"
#include "runtime/portable/balloon_layout.h"
#include "runtime/win32/balloon_notice.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/layered_composition.h"
#include "runtime/win32/scoped_win.h"
#include "tests/win/gdi_slots.h"
#include "tests/win/pump_messages.h"
#include "tests/win/test_windows.h"

namespace {

using moyuan::kBalloonOpacity;
using moyuan::kBalloonShadowPercent;
using moyuan::win32::BalloonNotice;
using moyuan::testing_support::OwnedWindow;
using moyuan::testing_support::pumpMessages;
using moyuan::testing_support::registerTestClass;
using moyuan::testing_support::windowRect;

// --- The window on the screen ---------------------------------------------------------------

// The program's main window stands in as owner, filled with one colour that the balloon's
// see-through and shadow are measured against.
constexpr COLORREF kOwnerColour = RGB(40, 90, 160);
constexpr RECT kOwnerPlace{100, 100, 600, 500};
constexpr wchar_t kOwnerClass[] = L"balloon_notice_test_owner";

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const moyuan::win32::UniqueBrush brush(CreateSolidBrush(kOwnerColour));
        FillRect(reinterpret_cast<HDC>(wp), &client, brush.get());
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

OwnedWindow makeOwner() {
    if (!registerTestClass(kOwnerClass, ownerProc)) return {};
    return OwnedWindow(CreateWindowExW(0, kOwnerClass, L"owner", WS_POPUP | WS_VISIBLE,
                                       kOwnerPlace.left, kOwnerPlace.top,
                                       kOwnerPlace.right - kOwnerPlace.left,
                                       kOwnerPlace.bottom - kOwnerPlace.top, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

// Handles what is queued, and gives the display time to show what was drawn.
void settle() {
    for (int round = 0; round < 4; ++round) {
        pumpMessages();
        GdiFlush();
        Sleep(25);
    }
}

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb rgbOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// `over` laid over `under` at `alpha` (of 1).
Rgb blend(Rgb over, Rgb under, double alpha) {
    const auto mix = [alpha](int o, int u) {
        return static_cast<int>(std::lround(o * alpha + u * (1.0 - alpha)));
    };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b)};
}

// Equal up to one step of rounding in each channel.
testing::AssertionResult closeTo(Rgb got, Rgb want) {
    if (std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
        std::abs(got.b - want.b) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << got << ", expected " << want;
}

// What the screen shows in an area, read through the screen DC.
class ScreenArea {
public:
    explicit ScreenArea(const RECT& area) : area_(area) {
        const int w = area.right - area.left, h = area.bottom - area.top;
        pixels_.resize(static_cast<std::size_t>(w) * h);
        const moyuan::win32::WindowDc screen = moyuan::win32::WindowDc::screen();
        const moyuan::win32::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
        BITMAPINFO info = moyuan::win32::topDownInfo32(w, h);
        void* bits = nullptr;
        const moyuan::win32::UniqueBitmap bitmap(
            CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap || !bits) return;
        const moyuan::win32::Selection selected(memory.get(), bitmap.get());
        ok_ = BitBlt(memory.get(), 0, 0, w, h, screen.get(), area.left, area.top, SRCCOPY);
        GdiFlush();
        const auto* source = static_cast<const std::uint32_t*>(bits);
        pixels_.assign(source, source + pixels_.size());
    }
    bool ok() const { return ok_; }
    // The pixel at (x, y) in screen coordinates.
    Rgb at(LONG x, LONG y) const {
        const std::uint32_t p =
            pixels_[static_cast<std::size_t>(y - area_.top) * (area_.right - area_.left) +
                    (x - area_.left)];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }

private:
    RECT area_;
    std::vector<std::uint32_t> pixels_;
    bool ok_ = false;
};

const wchar_t kNotice[] = L"\u8DEF\u5F84\u4FDD\u5B58\u6210\u529F"; // 路径保存成功
constexpr double kOpacity = kBalloonOpacity / 255.0;

class BalloonNoticeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner_);
        SetForegroundWindow(owner_.get());
        SetActiveWindow(owner_.get());
        SetFocus(owner_.get());
        UpdateWindow(owner_.get());
        settle();
        ASSERT_TRUE(notice_.window());
    }

    OwnedWindow owner_ = makeOwner();
    BalloonNotice notice_{owner_.get()};
};

SIZE extentIn9PointSimSun(const wchar_t* text) {
    const moyuan::win32::WindowDc screen = moyuan::win32::WindowDc::screen();
    const moyuan::win32::UniqueFont font(CreateFontW(
        -MulDiv(9, GetDeviceCaps(screen.get(), LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
        FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        DEFAULT_PITCH | FF_DONTCARE, L"\u5B8B\u4F53"));
    const moyuan::win32::Selection selected(screen.get(), font.get());
    RECT r{};
    DrawTextW(screen.get(), text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
    return {r.right - r.left, r.bottom - r.top};
}

// The balloon, above the point with its tail on the left, tells from its window rectangle
// where its body is: the body starts at the window's top-left and ends 15 rows above the tip
// and 8 columns before the window's right edge.
RECT bodyOf(HWND balloon, POINT tip) {
    const RECT w = windowRect(balloon);
    return {w.left, w.top, w.right - 8, tip.y - 15};
}

TEST_F(BalloonNoticeTest, DrawsTheTipAtThePointAndLetsTheOwnerShowThroughBodyAndShadow) {
    const POINT tip{200, 300};
    notice_.show(tip.x, tip.y, kNotice);
    settle();
    ASSERT_TRUE(notice_.isShown());
    const RECT place = windowRect(notice_.window());
    EXPECT_EQ(place.left, tip.x - 16);
    EXPECT_EQ(place.bottom, tip.y + 1 + 6);
    // The body holds the text in 9 pt SimSun at the screen's resolution, 12 pixels all round.
    const RECT body = bodyOf(notice_.window(), tip);
    const SIZE text = extentIn9PointSimSun(kNotice);
    ASSERT_GT(text.cx, 0);
    EXPECT_EQ(body.right - body.left, text.cx + 24);
    EXPECT_EQ(body.bottom - body.top, text.cy + 24);

    const ScreenArea screen({place.left - 4, place.top - 4, place.right + 4, place.bottom + 4});
    ASSERT_TRUE(screen.ok());
    const Rgb owner = rgbOf(kOwnerColour);
    const Rgb infoBack = rgbOf(GetSysColor(COLOR_INFOBK));
    const Rgb infoText = rgbOf(GetSysColor(COLOR_INFOTEXT));

    // The tip is a border pixel; nothing of the balloon lies just beyond it.
    EXPECT_TRUE(closeTo(screen.at(tip.x, tip.y), blend(infoText, owner, kOpacity))) << "tip";
    EXPECT_TRUE(closeTo(screen.at(tip.x, tip.y + 1), owner)) << "below the tip";
    EXPECT_TRUE(closeTo(screen.at(tip.x - 1, tip.y), owner)) << "left of the tip";
    // The margin left of the text: the tooltip background, 10 % see-through.
    const LONG midY = (body.top + body.bottom) / 2;
    EXPECT_TRUE(closeTo(screen.at(body.left + 6, midY), blend(infoBack, owner, kOpacity)))
        << "body margin";
    EXPECT_TRUE(closeTo(screen.at(body.left, midY), blend(infoText, owner, kOpacity)))
        << "body border";
    // Right of the body the shadow is fully dark where the blur sees only shadow, and fades
    // out toward the window's edge.
    const Rgb black{0, 0, 0};
    const double darkness = kBalloonShadowPercent / 100.0 * kOpacity;
    EXPECT_TRUE(closeTo(screen.at(body.right + 1, midY), blend(black, owner, darkness)))
        << "shadow core";
    const Rgb fringe = screen.at(body.right + 6, midY);
    EXPECT_LT(blend(black, owner, darkness).b, fringe.b) << fringe;
    EXPECT_LT(fringe.b, owner.b) << fringe;
    EXPECT_TRUE(closeTo(screen.at(place.right, midY), owner)) << "beyond the window";
    // The shadow lies to the right and below: the body's rounded top-left corner shows the
    // owner as it is, while below the body the shadow darkens it.
    EXPECT_TRUE(closeTo(screen.at(body.left, body.top), owner)) << "top-left corner";
    const LONG midX = (body.left + body.right) / 2;
    // One row below the body the blur sees 5 of its 7 rows in the shadow.
    EXPECT_TRUE(closeTo(screen.at(midX, body.bottom + 1), blend(black, owner, darkness * 5 / 7)))
        << "under the body";
}

TEST_F(BalloonNoticeTest, WhereTheSystemComposesItTheNoticeHandsOverAlphaAndReadsNothingBeneath) {
    // The same notice over two screens of other colours: laid over the screen by the system,
    // what it hands over is the same both times, its see-through body and its shadow carried
    // as alpha; blended by the program, each is blended over what was read beneath.
    using moyuan::win32::NoticeBlending;
    struct Blended {
        NoticeBlending blending;
        std::vector<std::uint32_t> pixels[2];
    };
    Blended ways[] = {{NoticeBlending::BySystem, {}}, {NoticeBlending::ByProgram, {}}};
    const moyuan::win32::UniqueBrush colours[] = {moyuan::win32::UniqueBrush(CreateSolidBrush(RGB(250, 20, 20))),
                                                  moyuan::win32::UniqueBrush(CreateSolidBrush(RGB(20, 250, 20)))};
    for (int screen = 0; screen < 2; ++screen) {
        const std::wstring cls = L"balloon_notice_test_screen" + std::to_wstring(screen);
        ASSERT_TRUE(registerTestClass(cls.c_str(), DefWindowProcW, colours[screen].get()));
        const OwnedWindow beneath(CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls.c_str(), L"", WS_POPUP,
                                                  100, 200, 300, 150, owner_.get(), nullptr,
                                                  GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(beneath);
        ShowWindow(beneath.get(), SW_SHOWNOACTIVATE);
        UpdateWindow(beneath.get());
        settle();
        for (Blended& way : ways) {
            BalloonNotice notice(owner_.get(), way.blending);
            notice.show(200, 300, kNotice);
            settle();
            way.pixels[screen] = notice.shownPixels();
            notice.hide();
        }
    }
    const std::vector<std::uint32_t>& bySystem = ways[0].pixels[0];
    ASSERT_FALSE(bySystem.empty());
    EXPECT_EQ(bySystem, ways[0].pixels[1]) << "what lay beneath went into the notice";
    EXPECT_NE(ways[1].pixels[0], ways[1].pixels[1]) << "the program's own blend read nothing beneath";
    int body = 0, shadow = 0;
    for (const std::uint32_t pixel : bySystem) {
        const std::uint32_t alpha = pixel >> 24;
        for (const int shift : {0, 8, 16}) ASSERT_LE((pixel >> shift) & 0xFF, alpha) << "not premultiplied";
        if (alpha == kBalloonOpacity) ++body;
        else if (alpha > 0) ++shadow;
    }
    EXPECT_GT(body, 0) << "no see-through body";
    EXPECT_GT(shadow, 0) << "no translucent shadow";
    RecordProperty("system_composes_layered_windows", moyuan::win32::systemComposesLayeredWindows() ? 1 : 0);
}

struct VisibleOfClass {
    wchar_t className[64]{};
    int visible = 0;
};

BOOL CALLBACK countVisibleOfClass(HWND hwnd, LPARAM lp) {
    auto* count = reinterpret_cast<VisibleOfClass*>(lp);
    wchar_t name[64]{};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowVisible(hwnd) && std::wcscmp(name, count->className) == 0) ++count->visible;
    return TRUE;
}

TEST_F(BalloonNoticeTest, ASecondNoticeReplacesTheFirstInItsOwnPlace) {
    notice_.show(200, 300, kNotice);
    settle();
    const HWND first = notice_.window();
    const RECT firstPlace = windowRect(first);
    // Close enough that the new body covers the old one's.
    const POINT tip{210, 305};
    notice_.show(tip.x, tip.y, L"\u5DF2\u590D\u5236"); // 已复制
    settle();
    EXPECT_EQ(notice_.window(), first);
    EXPECT_TRUE(notice_.isShown());
    wchar_t name[32] = L"";
    GetWindowTextW(notice_.window(), name, 32);
    EXPECT_STREQ(name, L"\u5DF2\u590D\u5236") << "the window is named by the text it shows";
    const RECT place = windowRect(notice_.window());
    EXPECT_EQ(place.left, tip.x - 16);
    EXPECT_EQ(place.bottom, tip.y + 1 + 6);
    // Sized for its own, shorter text.
    EXPECT_LT(place.right - place.left, firstPlace.right - firstPlace.left);

    // Only one balloon window of this thread is visible.
    VisibleOfClass count;
    ASSERT_GT(GetClassNameW(first, count.className, 64), 0);
    EnumThreadWindows(GetCurrentThreadId(), countVisibleOfClass,
                      reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count.visible, 1);

    // The new body lies over the old one, yet shows the owner through it, not the old notice.
    const RECT body = bodyOf(notice_.window(), tip);
    const LONG midY = (body.top + body.bottom) / 2;
    const ScreenArea screen({body.left, body.top, body.right, body.bottom});
    ASSERT_TRUE(screen.ok());
    EXPECT_TRUE(closeTo(screen.at(body.left + 6, midY),
                        blend(rgbOf(GetSysColor(COLOR_INFOBK)), rgbOf(kOwnerColour), kOpacity)));
}

MSG messageFor(HWND hwnd, UINT message) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.time = GetMessageTime();
    return msg;
}

TEST_F(BalloonNoticeTest, ButtonsWheelsAndKeysHideTheNoticeOtherMessagesDoNot) {
    struct Case {
        const char* name;
        UINT message;
        bool hides;
    };
    const Case cases[] = {
        {"left button down", WM_LBUTTONDOWN, true},
        {"right double click", WM_RBUTTONDBLCLK, true},
        {"middle button down", WM_MBUTTONDOWN, true},
        {"left button down on the frame", WM_NCLBUTTONDOWN, true},
        {"right button down on the frame", WM_NCRBUTTONDOWN, true},
        {"wheel", WM_MOUSEWHEEL, true},
        {"sideways wheel", WM_MOUSEHWHEEL, true},
        {"key down", WM_KEYDOWN, true},
        {"system key down", WM_SYSKEYDOWN, true},
        {"mouse move", WM_MOUSEMOVE, false},
        {"left button up", WM_LBUTTONUP, false},
        {"key up", WM_KEYUP, false},
        {"character", WM_CHAR, false},
        {"timer", WM_TIMER, false},
        {"paint", WM_PAINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notice_.show(300, 300, kNotice);
        ASSERT_TRUE(notice_.isShown());
        // Sent to the owner and to the balloon itself alike.
        for (const HWND target : {owner_.get(), notice_.window()}) {
            notice_.show(300, 300, kNotice);
            notice_.observe(messageFor(target, c.message));
            EXPECT_EQ(notice_.isShown(), !c.hides);
            EXPECT_EQ(IsWindowVisible(notice_.window()) != FALSE, !c.hides);
        }
    }
    // Once hidden it stays hidden, whatever comes next, until it is shown again.
    notice_.observe(messageFor(owner_.get(), WM_KEYDOWN));
    notice_.observe(messageFor(owner_.get(), WM_MOUSEMOVE));
    EXPECT_FALSE(notice_.isShown());
}

TEST_F(BalloonNoticeTest, HidesWhenTheProgramLosesActivationOrWhenAsked) {
    notice_.show(300, 300, kNotice);
    ASSERT_TRUE(notice_.isShown());
    notice_.ownerDeactivated();
    EXPECT_FALSE(notice_.isShown());
    EXPECT_FALSE(IsWindowVisible(notice_.window()));

    notice_.show(300, 300, kNotice);
    ASSERT_TRUE(notice_.isShown());
    notice_.hide();
    EXPECT_FALSE(notice_.isShown());
    notice_.hide(); // hiding a hidden notice does nothing
    EXPECT_FALSE(notice_.isShown());
    // It does not go away by itself.
    notice_.show(300, 300, kNotice);
    for (int i = 0; i < 6; ++i) settle();
    EXPECT_TRUE(notice_.isShown());
}

TEST_F(BalloonNoticeTest, ShowsWithoutTakingActivationOrFocus) {
    ASSERT_EQ(GetActiveWindow(), owner_.get());
    ASSERT_EQ(GetFocus(), owner_.get());
    const HWND foreground = GetForegroundWindow();

    notice_.show(300, 300, kNotice);
    settle();
    EXPECT_TRUE(notice_.isShown());
    EXPECT_EQ(GetActiveWindow(), owner_.get());
    EXPECT_EQ(GetFocus(), owner_.get());
    EXPECT_EQ(GetForegroundWindow(), foreground);

    // A click on the balloon must not activate it either.
    EXPECT_EQ(SendMessageW(notice_.window(), WM_MOUSEACTIVATE,
                           reinterpret_cast<WPARAM>(owner_.get()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    // An owned, topmost tool window that cannot be activated: not on the taskbar, above the
    // owner.
    EXPECT_EQ(GetWindow(notice_.window(), GW_OWNER), owner_.get());
    const LONG_PTR ex = GetWindowLongPtrW(notice_.window(), GWL_EXSTYLE);
    for (const LONG_PTR flag : {LONG_PTR{WS_EX_NOACTIVATE}, LONG_PTR{WS_EX_TOOLWINDOW},
                                LONG_PTR{WS_EX_TOPMOST}, LONG_PTR{WS_EX_LAYERED}})
        EXPECT_EQ(ex & flag, flag) << std::hex << flag;
    EXPECT_EQ(GetWindowLongPtrW(notice_.window(), GWL_STYLE) & WS_POPUP, WS_POPUP);
}

// A plain window of one colour in a thread of its own, which paints only when that thread
// gets to it: like a window of another program.
class WindowOfAnotherThread {
public:
    WindowOfAnotherThread(const RECT& place, COLORREF colour) {
        ready_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_ = std::thread([this, place, colour] { run(place, colour); });
        WaitForSingleObject(ready_.get(), 10'000);
    }
    WindowOfAnotherThread(const WindowOfAnotherThread&) = delete;
    WindowOfAnotherThread& operator=(const WindowOfAnotherThread&) = delete;
    ~WindowOfAnotherThread() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_ERASEBKGND) {
            RECT client{};
            GetClientRect(hwnd, &client);
            const auto colour = static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            const moyuan::win32::UniqueBrush brush(CreateSolidBrush(colour));
            FillRect(reinterpret_cast<HDC>(wp), &client, brush.get());
            return 1;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    void run(const RECT& place, COLORREF colour) {
        threadId_ = GetCurrentThreadId();
        constexpr wchar_t kClass[] = L"balloon_notice_test_other_thread";
        registerTestClass(kClass, proc);
        hwnd_ = CreateWindowExW(WS_EX_NOACTIVATE, kClass, L"other", WS_POPUP, place.left,
                                place.top, place.right - place.left, place.bottom - place.top,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd_);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists from here
        SetEvent(ready_.get());
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(hwnd_);
    }

    moyuan::win32::Unique<HANDLE, moyuan::win32::CloseKernelHandle> ready_;
    std::thread thread_;
    DWORD threadId_ = 0;
    HWND hwnd_ = nullptr;
};

TEST_F(BalloonNoticeTest, AScreenReadAfterItHidesShowsWhatLayBeneathIt) {
    // The body reaches from the owner over a window of another thread.
    constexpr COLORREF kOtherColour = RGB(200, 120, 30);
    const WindowOfAnotherThread other({kOwnerPlace.right, kOwnerPlace.top, kOwnerPlace.right + 300,
                                       kOwnerPlace.bottom},
                                      kOtherColour);
    ASSERT_TRUE(other.hwnd());
    const POINT tip{kOwnerPlace.right - 40, 300};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        notice_.show(tip.x, tip.y, kNotice);
        settle();
        const RECT place = windowRect(notice_.window());
        ASSERT_GT(place.right, kOwnerPlace.right + 20);
        const RECT body = bodyOf(notice_.window(), tip);
        const LONG midY = (body.top + body.bottom) / 2;
        ASSERT_FALSE(closeTo(ScreenArea(place).at(body.right - 6, midY), rgbOf(kOtherColour)))
            << "the notice is up over the other window";

        // The click that hides it, then at once what the screen shows there.
        notice_.observe(messageFor(owner_.get(), WM_LBUTTONDOWN));
        notice_.waitUntilGoneFromScreen();
        const ScreenArea screen(place);
        ASSERT_TRUE(screen.ok());
        int differing = 0;
        for (LONG y = place.top; y < place.bottom; ++y)
            for (LONG x = place.left; x < place.right; ++x) {
                const Rgb want = rgbOf(x < kOwnerPlace.right ? kOwnerColour : kOtherColour);
                if (!closeTo(screen.at(x, y), want) && ++differing <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << closeTo(screen.at(x, y), want).message();
            }
        EXPECT_EQ(differing, 0);
    }
}

// --- Handles --------------------------------------------------------------------------------

using moyuan::testing_support::freeGdiSlots;
using moyuan::testing_support::GdiSlotsTaken;

TEST_F(BalloonNoticeTest, WithoutGdiObjectsToSpareAShowHidesTheOldNoticeAndKeepsNothing) {
    notice_.show(300, 300, kNotice);
    settle();
    ASSERT_TRUE(notice_.isShown());
    GdiSlotsTaken slots;
    ASSERT_GT(slots.takeAll(), 0u);
    // A show needs a memory DC and a bitmap at least: with none or one object to spare it
    // fails, at its first or its second object.
    for (const std::size_t spare : {0u, 1u}) {
        SCOPED_TRACE(spare);
        slots.giveBack(spare);
        notice_.show(250, 320, L"\u5DF2\u590D\u5236");
        EXPECT_FALSE(notice_.isShown());
        EXPECT_EQ(slots.takeAll(), spare); // all it got, it gave back
        notice_.show(300, 300, kNotice);   // still without objects: stays hidden
        EXPECT_FALSE(notice_.isShown());
    }
    slots = GdiSlotsTaken();
    notice_.show(300, 300, kNotice);
    EXPECT_TRUE(notice_.isShown());
}

TEST_F(BalloonNoticeTest, ThousandShowsAndHidesLeaveNoGdiObjectBehind) {
    // The first show may set up what the system keeps for the window.
    notice_.show(300, 300, kNotice);
    notice_.hide();
    settle();
    const std::size_t before = freeGdiSlots();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 1'000; ++i) {
        notice_.show(250 + i % 50, 300 - i % 40, i % 2 ? kNotice : L"\u5DF2\u590D\u5236");
        if (i % 3 == 0) notice_.observe(messageFor(owner_.get(), WM_LBUTTONDOWN));
        else notice_.hide();
        ASSERT_FALSE(notice_.isShown()) << "round " << i;
    }
    settle();
    EXPECT_EQ(freeGdiSlots(), before);
}

} // namespace
