// The Windows-side tests' own windows: their classes, an owner that destroys them, and their
// rectangles.
#pragma once

#include <windows.h>

#include "runtime/win32/scoped_win.h"

namespace moyuan::testing_support {

struct DestroyWindowHandle {
    void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
};
// A window that a test made, destroyed when its owner goes.
using OwnedWindow = win32::Unique<HWND, DestroyWindowHandle>;

// Registers a window class of the test process, with the arrow as its cursor, the first time
// it is asked for; later calls find it registered. Whether the class is there.
inline bool registerTestClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr) {
    WNDCLASSW wc{};
    if (GetClassInfoW(GetModuleHandleW(nullptr), name, &wc)) return true;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// The window's outer rectangle on the screen.
inline RECT windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

inline bool sameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

} // namespace moyuan::testing_support
