// The notice balloon is a layered popup that never paints: each show renders the whole
// balloon, shadow included, into a 32-bit bitmap and hands it to UpdateLayeredWindow.
//
// Wine: the balloon's see-through and its soft shadow are blended by the program itself
// (composeBalloon), over a copy of what the screen shows where the balloon goes, rather than
// left to the system as per-pixel alpha:
// where layered windows are not composited (Wine on an X server without a compositing
// manager), per-pixel alpha and SetLayeredWindowAttributes' constant alpha both come out
// opaque, the shadow as solid black. So every pixel the balloon touches is sent opaque with
// its finished colour, every other pixel fully transparent, which gives the window its shape
// everywhere alike. What lies beneath is read once per show; the notice goes away at the
// user's next click or key press, long before a change beneath could be noticed.
#include "runtime/win32/balloon_notice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/portable/balloon_composition.h"
#include "runtime/portable/balloon_layout.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/dpi.h"
#include "runtime/win32/failure_trace.h"
#include "runtime/win32/layered_composition.h"
#include "runtime/win32/primary_screen.h"
#include "runtime/win32/screen_area.h"

namespace moyuan::win32 {

namespace {

constexpr wchar_t kClassName[] = L"MoyuanBalloonNotice";
constexpr wchar_t kFaceName[] = L"\u5B8B\u4F53"; // 宋体 (SimSun)
constexpr int kPointSize = 9;
constexpr UINT kTextFormat = DT_NOPREFIX | DT_EXPANDTABS;

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// Whether a pixel the notice sent is part of it: every other one goes out fully transparent.
bool sentOpaque(std::uint32_t pixel) { return (pixel >> 24) != 0; }

RECT toRect(const ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A COLORREF (red in the low byte) as a 32-bit DIB's pixel (blue in the low byte).
std::uint32_t dibPixel(COLORREF c) {
    return std::uint32_t{GetBValue(c)} | std::uint32_t{GetGValue(c)} << 8 |
           std::uint32_t{GetRValue(c)} << 16 | 0xFF000000u;
}

// The extent DrawTextW gives the text in the font, lines and tabs included.
SIZE measureText(HDC dc, HFONT font, std::wstring_view text) {
    if (text.empty()) return {0, 0};
    const Selection selected(dc, font);
    RECT r{};
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, kTextFormat | DT_CALCRECT);
    return {width(r), height(r)};
}

// A top-down 32-bit DIB section the size of the balloon's window, and its pixels.
struct Canvas {
    UniqueBitmap bitmap;
    std::span<std::uint32_t> pixels;
};

Canvas makeCanvas(HDC dc, const ScreenRect& window) {
    BITMAPINFO info = topDownInfo32(window.width(), window.height());
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) {
        traceFailure(L"CreateDIBSection");
        return {};
    }
    const auto count = static_cast<std::size_t>(window.width()) * window.height();
    return {std::move(bitmap), {static_cast<std::uint32_t*>(bits), count}};
}

// The body's background everywhere, the text on it without a background of its own. Only
// the colours count: GDI leaves alpha undefined, and the composition draws the shape.
void paintBody(HDC dc, HFONT font, const BalloonLayout& layout, SIZE extent,
               std::wstring_view text) {
    RECT all{0, 0, layout.window.width(), layout.window.height()};
    FillRect(dc, &all, GetSysColorBrush(COLOR_INFOBK));
    const Selection selected(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    const int left = layout.body.left - layout.window.left + layout.measures.margin;
    const int top = layout.body.top - layout.window.top + layout.measures.margin;
    RECT textRect{left, top, left + extent.cx, top + extent.cy};
    if (!text.empty())
        DrawTextW(dc, text.data(), static_cast<int>(text.size()), &textRect,
                  kTextFormat | DT_NOCLIP);
    GdiFlush();
}

} // namespace

BalloonNotice::BalloonNotice(HWND owner, NoticeBlending blending) : owner_(owner), blending_(blending) {
    ensureWindow();
}

bool BalloonNotice::ensureWindow() {
    if (hwnd()) return true;
    registerClass(kClassName, LoadCursorW(nullptr, IDC_ARROW));
    create(kClassName, L"", WS_POPUP,
           WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, 0, 0, 0, 0,
           owner_, nullptr);
    return hwnd() != nullptr;
}

bool BalloonNotice::ensureFont(int dpi) {
    if (font_ && fontDpi_ == dpi) return true;
    font_.reset(CreateFontW(-MulDiv(kPointSize, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFaceName));
    fontDpi_ = dpi;
    return static_cast<bool>(font_);
}

void BalloonNotice::show(int tipX, int tipY, std::wstring_view text, int dpi) {
    // A notice that could not be shown must not leave the one before it standing.
    if (!present(tipX, tipY, text, dpi > 0 ? dpi : dpiOfWindow(owner_))) hide();
}

bool BalloonNotice::systemBlends() const {
    switch (blending_) {
    case NoticeBlending::BySystem: return true;
    case NoticeBlending::ByProgram: return false;
    case NoticeBlending::AsTheSystemCan: break;
    }
    return systemComposesLayeredWindows();
}

bool BalloonNotice::present(int tipX, int tipY, std::wstring_view text, int dpi) {
    if (!ensureWindow() || !ensureFont(dpi)) return false;
    const bool bySystem = systemBlends();
    // What lies beneath is read from the screen: not while it may still show a notice gone.
    if (!bySystem) waitUntilGoneFromScreen();
    const WindowDc screen = WindowDc::screen();
    if (!screen) return false;
    const UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) return false;

    const SIZE extent = measureText(memory.get(), font_.get(), text);
    const ScreenSize screenSize = primaryScreenSize();
    const BalloonLayout layout =
        layoutBalloon({extent.cx, extent.cy}, {tipX, tipY}, {screenSize.width, screenSize.height}, dpi);
    const RECT place = toRect(layout.window);
    const Canvas canvas = makeCanvas(memory.get(), layout.window);
    if (!canvas.bitmap) return false;
    const Selection selected(memory.get(), canvas.bitmap.get());
    if (!selected.ok()) return false;
    std::vector<std::uint32_t> beneath;
    if (!bySystem) {
        beneath = readBeneath(place);
        if (beneath.size() != canvas.pixels.size()) return false;
    }

    paintBody(memory.get(), font_.get(), layout, extent, text);
    const BalloonShape shape = balloonShape(layout);
    const BalloonInk ink{dibPixel(GetSysColor(COLOR_INFOTEXT))};
    if (bySystem) composeBalloonTranslucent(shape, layout.measures, ink, canvas.pixels, canvas.pixels);
    else composeBalloon(shape, layout.measures, ink, canvas.pixels, beneath, canvas.pixels);
    if (!putOnScreen(screen.get(), memory.get(), place)) return false;
    remember(place, canvas.pixels, std::move(beneath));
    // The window's name is the notice's text: what a screen reader says, and what another
    // program reads.
    SetWindowTextW(hwnd(), std::wstring(text).c_str());
    SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

std::vector<std::uint32_t> BalloonNotice::readBeneath(const RECT& place) const {
    // Wine: the program's own windows finish what they have to paint (a button that has just
    // been let go of still shows pressed) and hand it to the display, which happens as the
    // thread looks for messages; only then is the screen read.
    if (owner_) RedrawWindow(owner_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_PAINT, 0);
    std::vector<std::uint32_t> beneath = readScreenArea(place);
    const int w = width(place);
    const int h = height(place);
    if (beneath.size() != static_cast<std::size_t>(w) * h || !isShown() ||
        shownBeneath_.size() != shownPixels_.size())
        return beneath;
    // Where the notice shown now covers the place, the screen shows the notice itself.
    const int oldW = width(shownPlace_);
    const int oldH = height(shownPlace_);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int ox = place.left + x - shownPlace_.left;
            const int oy = place.top + y - shownPlace_.top;
            if (ox < 0 || oy < 0 || ox >= oldW || oy >= oldH) continue;
            const std::size_t old = static_cast<std::size_t>(oy) * oldW + ox;
            if (sentOpaque(shownPixels_[old]))
                beneath[static_cast<std::size_t>(y) * w + x] = shownBeneath_[old];
        }
    return beneath;
}

bool BalloonNotice::putOnScreen(HDC screen, HDC memory, const RECT& place) {
    POINT source{0, 0};
    POINT at{place.left, place.top};
    SIZE size{width(place), height(place)};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return UpdateLayeredWindow(hwnd(), screen, &at, &size, memory, &source, 0, &blend,
                               ULW_ALPHA) != FALSE;
}

void BalloonNotice::remember(const RECT& place, std::span<const std::uint32_t> pixels,
                             std::vector<std::uint32_t> beneath) {
    shownPlace_ = place;
    shownBeneath_ = std::move(beneath);
    shownPixels_.assign(pixels.begin(), pixels.end());
    mayLinger_ = false;
}

void BalloonNotice::hide() {
    if (!hwnd() || !IsWindowVisible(hwnd())) return;
    ShowWindow(hwnd(), SW_HIDE);
    if (shownBeneath_.empty()) return; // the system laid it over the screen, and takes it away
    // Wine: without a compositor the notice's pixels stay until the windows beneath repaint.
    mayLinger_ = true;
    repaintScreenArea(shownPlace_, hwnd());
}

bool BalloonNotice::traceOnScreen() const {
    const std::vector<std::uint32_t> screen = readScreenArea(shownPlace_);
    if (screen.size() != shownPixels_.size()) return false;
    constexpr std::uint32_t kColour = 0x00FFFFFF;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // A pixel the notice gave the colour that lay beneath it anyway cannot tell.
        const std::uint32_t own = shownPixels_[i] & kColour;
        if (sentOpaque(shownPixels_[i]) && own != (shownBeneath_[i] & kColour) && screen[i] == own) return true;
    }
    return false;
}

void BalloonNotice::waitUntilGoneFromScreen() {
    // Wine: the wait for the windows beneath a hidden notice to repaint. Where the system
    // composes layered windows the first look finds no trace.
    if (!mayLinger_) return;
    mayLinger_ = false;
    const DWORD start = GetTickCount(); // differences of DWORD ticks survive the wrap
    while (traceOnScreen() && GetTickCount() - start < kRepaintWaitMs) {
        // The windows of other threads repaint in their own time. Waiting for paint work also
        // lets this thread's own windows catch up: under Wine that is when their pixels
        // reach the display.
        MsgWaitForMultipleObjectsEx(0, nullptr, kRepaintPollMs, QS_PAINT, 0);
    }
}

bool BalloonNotice::isShown() const { return hwnd() && IsWindowVisible(hwnd()); }

void BalloonNotice::observe(const MSG& msg) {
    switch (msg.message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN: case WM_NCXBUTTONDBLCLK:
    case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL:
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        hide();
        break;
    default:
        break;
    }
}

void BalloonNotice::ownerDeactivated() { hide(); }

LRESULT BalloonNotice::handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // A click on the balloon must not take the activation from the program's window.
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return defaultProc(msg, wp, lp);
}

} // namespace moyuan::win32
