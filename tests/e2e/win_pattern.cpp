// A helper for the end-to-end tests: a borderless window over the whole screen painted with a
// known pattern, so that captures can be checked pixel by pixel. Neighbouring pixels always
// differ (red follows x, green follows y) and no pixel is pure red, the rubber band's colour.
//
// With the arguments "topmost LEFT TOP WIDTH HEIGHT" it is instead another program's small
// always-on-top window (a video player's, say) at that place, painted in kTopmostColour.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "runtime/win32/dib.h"
#include "runtime/win32/scoped_win.h"

namespace {

COLORREF patternAt(int x, int y) {
    const int r = x % 256, g = y % 256, b = ((x * 3 + y * 5) % 256) | 1;
    return RGB(r, g, b);
}

// The whole screen's pattern, computed once: every repaint only blits it.
const std::vector<DWORD>& screenPattern() {
    static const std::vector<DWORD> pixels = [] {
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        std::vector<DWORD> p(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = patternAt(x, y);
                p[static_cast<size_t>(y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        return p;
    }();
    return pixels;
}

constexpr COLORREF kTopmostColour = RGB(40, 160, 90);

void paint(HWND hwnd) {
    const moyuan::win32::PaintDc dc(hwnd);
    if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const moyuan::win32::UniqueBrush colour(CreateSolidBrush(kTopmostColour));
        FillRect(dc.get(), &client, colour.get());
        return;
    }
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const BITMAPINFO info = moyuan::win32::topDownInfo32(w, h);
    SetDIBitsToDevice(dc.get(), 0, 0, w, h, 0, 0, 0, h, screenPattern().data(), &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool topmost = argc == 6 && std::wcscmp(argv[1], L"topmost") == 0;
    RECT place{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (topmost) {
        place.left = std::wcstol(argv[2], nullptr, 10);
        place.top = std::wcstol(argv[3], nullptr, 10);
        place.right = place.left + std::wcstol(argv[4], nullptr, 10);
        place.bottom = place.top + std::wcstol(argv[5], nullptr, 10);
    }
    LocalFree(argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = topmost ? L"MoyuanTestTopmost" : L"MoyuanTestPattern";
    RegisterClassW(&wc);
    const DWORD exStyle = WS_EX_TOOLWINDOW | (topmost ? WS_EX_TOPMOST | WS_EX_NOACTIVATE : 0);
    HWND hwnd = CreateWindowExW(exStyle, wc.lpszClassName, L"pattern", WS_POPUP, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                instance, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
