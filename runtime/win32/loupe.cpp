#include "runtime/win32/loupe.h"

#include <utility>

#include "runtime/win32/dib.h"

namespace moyuan::win32 {

namespace {

constexpr int kFallbackLineHeight = 13;

RECT placeOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

Loupe::Loupe(HWND surface) {
    registerClass(kLoupeClassName, LoadCursorW(nullptr, IDC_CROSS));
    create(kLoupeClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, 0, surface, nullptr);
}

HGDIOBJ Loupe::font() const {
    // The window's font, at the display's scale.
    const HWND root = GetAncestor(hwnd(), GA_ROOT);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(root, WM_GETFONT, 0, 0));
    return font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
}

int Loupe::lineHeight() const {
    const WindowDc dc = WindowDc::client(hwnd());
    if (!dc) return kFallbackLineHeight;
    const Selection selected(dc.get(), font());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    return tm.tmHeight > 0 ? tm.tmHeight : kFallbackLineHeight;
}

RECT Loupe::show(View view, PixelSize surfaceSize) {
    if (!hwnd()) return {};
    const RECT before = shown() ? placeOf(hwnd()) : RECT{};
    // The measures and the readout's line height follow the scale, asked when it changes.
    if (view.dpi != view_.dpi || line_ == 0) {
        measures_ = loupeMeasuresAt(view.dpi);
        line_ = lineHeight();
    }
    view_ = std::move(view);
    const ScreenRect place = placeLoupe(view_.pointer, surfaceSize, measures_, line_);
    // Moved without the system repainting anything: the loupe paints itself now, and the
    // surface what the loupe uncovered.
    SetWindowPos(hwnd(), HWND_TOP, place.left, place.top, place.width(), place.height(),
                 SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    const std::wstring name = view_.firstLine + L"  " + view_.colourLine;
    if (name != name_) {
        SetWindowTextW(hwnd(), name.c_str());
        name_ = name;
    }
    // Painted straight away: nothing was invalidated by the move, and a round of invalidating
    // and painting messages would only cost more.
    if (const WindowDc dc = WindowDc::client(hwnd())) paint(dc.get());
    return before;
}

RECT Loupe::hide() {
    if (!shown()) return {};
    const RECT before = placeOf(hwnd());
    SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_HIDEWINDOW);
    return before;
}

void Loupe::paint(HDC dc) {
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    // Drawn whole in memory, then put on the screen in one piece: no flicker. The canvas is
    // kept from one paint to the next of the same size.
    const UniqueMemoryDc memory(CreateCompatibleDC(dc));
    if (!canvas_ || canvasSize_.width != width || canvasSize_.height != height) {
        BITMAPINFO info = topDownInfo32(width, height);
        void* bits = nullptr;
        canvas_.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        canvasBits_ = static_cast<std::uint32_t*>(bits);
        canvasSize_ = {width, height};
    }
    if (!memory || !canvas_ || !canvasBits_) return;
    const Selection selected(memory.get(), canvas_.get());
    FillRect(memory.get(), &client, GetSysColorBrush(COLOR_INFOBK));
    GdiFlush();

    const int side = measures_.squareSide();
    if (side <= width && side <= height)
        renderLoupeSquare({canvasBits_, static_cast<std::size_t>(width) * height}, width, measures_, view_.pointer,
                          view_.colourAt);

    const Selection textFont(memory.get(), font());
    SetBkMode(memory.get(), TRANSPARENT);
    SetTextColor(memory.get(), GetSysColor(COLOR_INFOTEXT));
    RECT text{measures_.padding, side + measures_.padding, width - measures_.padding, side + measures_.padding + line_};
    DrawTextW(memory.get(), view_.firstLine.c_str(), static_cast<int>(view_.firstLine.size()), &text,
              DT_NOPREFIX | DT_SINGLELINE);
    OffsetRect(&text, 0, line_);
    DrawTextW(memory.get(), view_.colourLine.c_str(), static_cast<int>(view_.colourLine.size()), &text,
              DT_NOPREFIX | DT_SINGLELINE);
    // The readout's edge; the square's grid closes the rest.
    RECT readout{0, side - 1, width, height};
    FrameRect(memory.get(), &readout, GetSysColorBrush(COLOR_WINDOWFRAME));
    BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
}

LRESULT Loupe::handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // The pointer goes through to the surface beneath; the paint covers everything.
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return defaultProc(msg, wp, lp);
    const PaintDc paintDc(hwnd());
    paint(paintDc.get());
    return 0;
}

} // namespace moyuan::win32
