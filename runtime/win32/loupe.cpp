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
    if (side <= width && side <= height) {
        std::vector<std::uint32_t> square(static_cast<std::size_t>(side) * side);
        renderLoupeSquare(square, measures_, view_.pointer, view_.colourAt);
        std::uint32_t* rows = canvasBits_;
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
