#include "runtime/win32/screen_area.h"

#include <cstring>

#include "runtime/win32/dib.h"
#include "runtime/win32/failure_trace.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {

struct RepaintRequest {
    RECT area;
    HWND except;
};

void repaintWindowArea(HWND hwnd, const RECT& area, UINT children) {
    RECT window{};
    RECT common{};
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || !GetWindowRect(hwnd, &window) ||
        !IntersectRect(&common, &window, &area))
        return;
    // RedrawWindow takes client coordinates; RDW_FRAME reaches the frame around them.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&common), 2);
    UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | children;
    // A window of another thread paints in its own thread, which may not be waited for.
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) flags |= RDW_UPDATENOW;
    RedrawWindow(hwnd, &common, nullptr, flags);
}

BOOL CALLBACK repaintTopLevel(HWND hwnd, LPARAM request) {
    const auto* r = reinterpret_cast<const RepaintRequest*>(request);
    if (hwnd != r->except) repaintWindowArea(hwnd, r->area, RDW_ALLCHILDREN);
    return TRUE;
}

} // namespace

void repaintScreenArea(const RECT& area, HWND except) {
    const RepaintRequest request{area, except};
    EnumWindows(&repaintTopLevel, reinterpret_cast<LPARAM>(&request));
    // The desktop only for itself: its children are the windows above.
    repaintWindowArea(GetDesktopWindow(), area, RDW_NOCHILDREN);
}

std::vector<std::uint32_t> readScreenArea(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return {};
    const WindowDc screen = WindowDc::screen();
    if (!screen) return {};
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) return {};
    BITMAPINFO info = topDownInfo32(w, h);
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) {
        traceFailure(L"CreateDIBSection");
        return {};
    }
    const Selection selected(memory.get(), bitmap.get());
    if (!selected.ok() ||
        !BitBlt(memory.get(), 0, 0, w, h, screen.get(), area.left, area.top, SRCCOPY))
        return {};
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    std::memcpy(pixels.data(), bits, pixels.size() * sizeof(std::uint32_t));
    for (std::uint32_t& p : pixels) p &= 0x00FFFFFF; // GDI leaves the top byte undefined
    return pixels;
}

} // namespace moyuan::win32
