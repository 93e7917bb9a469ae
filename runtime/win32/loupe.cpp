#include "runtime/win32/loupe.h"

#include <utility>
#include <vector>

#include "runtime/win32/dib.h"

namespace moyuan::win32 {

namespace {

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

HFONT Loupe::font() const {
    // The window's font, at the display's scale.
    const HWND root = GetAncestor(hwnd(), GA_ROOT);
    return reinterpret_cast<HFONT>(SendMessageW(root, WM_GETFONT, 0, 0));
}

int Loupe::lineHeight(HDC dc) const {
    const Selection selected(dc, font() ? static_cast<HGDIOBJ>(font()) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

RECT Loupe::show(View view, PixelSize surfaceSize) {
    if (!hwnd()) return {};
    const RECT before = shown() ? placeOf(hwnd()) : RECT{};
    view_ = std::move(view);
    measures_ = loupeMeasuresAt(view_.dpi);
    int line = 13;
    if (const WindowDc dc = WindowDc::client(hwnd())) line = lineHeight(dc.get());
    const ScreenRect place = placeLoupe(view_.pointer, surfaceSize, measures_, line);
    // Moved without the system repainting anything: the loupe paints itself now, and the
    // surface what the loupe uncovered.
    SetWindowPos(hwnd(), HWND_TOP, place.left, place.top, place.width(), place.height(),
                 SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    SetWindowTextW(hwnd(), (view_.firstLine + L"  " + view_.colourLine).c_str());
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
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
    // Drawn whole in memory, then put on the screen in one piece: no flicker.
    const UniqueMemoryDc memory(CreateCompatibleDC(dc));
    BITMAPINFO info = topDownInfo32(width, height);
    void* bits = nullptr;
    const UniqueBitmap canvas(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !canvas || !bits) return;
    const Selection selected(memory.get(), canvas.get());
    FillRect(memory.get(), &client, GetSysColorBrush(COLOR_INFOBK));
    GdiFlush();

    const int side = measures_.squareSide();
    if (side <= width && side <= height) {
        std::vector<std::uint32_t> square(static_cast<std::size_t>(side) * side);
        renderLoupeSquare(square, measures_, view_.pointer, view_.colourAt);
        auto* rows = static_cast<std::uint32_t*>(bits);
        for (int y = 0; y < side; ++y)
            std::copy_n(square.data() + static_cast<std::size_t>(y) * side, side, rows + static_cast<std::size_t>(y) * width);
    }

    const Selection textFont(memory.get(), font() ? static_cast<HGDIOBJ>(font()) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(memory.get(), TRANSPARENT);
    SetTextColor(memory.get(), GetSysColor(COLOR_INFOTEXT));
    const int line = lineHeight(memory.get());
    RECT text{measures_.padding, side + measures_.padding, width - measures_.padding, side + measures_.padding + line};
    DrawTextW(memory.get(), view_.firstLine.c_str(), static_cast<int>(view_.firstLine.size()), &text,
              DT_NOPREFIX | DT_SINGLELINE);
    OffsetRect(&text, 0, line);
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
