// A desktop of two monitors of different scales, played around one window as Windows plays it
// for a program aware of each monitor's scale: whenever a move of the window (the program's
// SetWindowPos or the user's drag) takes the window's centre onto the other monitor, the
// window is asked WM_GETDPISCALEDSIZE (per-monitor v2 only) and then told WM_DPICHANGED with
// the rectangle Windows suggests. The primary monitor is the real screen; the other one lies
// beyond one of its edges. (Wine has one scale for every monitor and sends neither message.)
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "runtime/win32/dpi.h"
#include "runtime/win32/primary_screen.h"

namespace moyuan::testing_support {

enum class Side { Left, Right, Above, Below };

struct TwoScaleLayout {
    int primaryDpi = 96;
    int otherDpi = 144;
    Side otherSide = Side::Right; // where the other monitor lies, next to the primary
    // Per-monitor v2 (Windows 10 from version 1703) asks the window for its size at the new
    // scale first; per-monitor v1 (Windows 8.1 and the first Windows 10) only tells it.
    bool asksScaledSize = true;
};

// One scale change as Windows delivered it.
struct ScaleChange {
    int dpi = 0;
    bool asked = false;     // WM_GETDPISCALEDSIZE was sent
    bool answered = false;  // ... and the window answered TRUE
    SIZE pending{}, scaled{}; // the size asked about and the size Windows went on with
    RECT suggested{};         // WM_DPICHANGED's rectangle
};

class TwoScaleDesktop {
public:
    // The window's monitor takes its scale now: if the window was laid out for another one,
    // it is told so as Windows tells it when a monitor's scale changes under it.
    TwoScaleDesktop(HWND window, TwoScaleLayout layout)
        : window_(window), layout_(layout), dpi_(win32::dpiOfWindow(window)) {
        subclassed_ = SetWindowSubclass(window_, &TwoScaleDesktop::proc, kSubclassId,
                                        reinterpret_cast<DWORD_PTR>(this)) != FALSE;
        EXPECT_TRUE(subclassed_) << "SetWindowSubclass";
        afterMove();
    }
    ~TwoScaleDesktop() {
        if (subclassed_) RemoveWindowSubclass(window_, &TwoScaleDesktop::proc, kSubclassId);
    }
    TwoScaleDesktop(const TwoScaleDesktop&) = delete;
    TwoScaleDesktop& operator=(const TwoScaleDesktop&) = delete;

    // The scale Windows gave the window last.
    int windowDpi() const { return dpi_; }
    const std::vector<ScaleChange>& changes() const { return changes_; }

    // The scale of the monitor that holds the rectangle's centre.
    int dpiAt(const RECT& r) const {
        const win32::ScreenSize screen = win32::primaryScreenSize();
        const long x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        bool other = false;
        switch (layout_.otherSide) {
        case Side::Left: other = x < 0; break;
        case Side::Right: other = x >= screen.width; break;
        case Side::Above: other = y < 0; break;
        case Side::Below: other = y >= screen.height; break;
        }
        return other ? layout_.otherDpi : layout_.primaryDpi;
    }

private:
    static constexpr UINT_PTR kSubclassId = 0x32;

    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
        const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
        // Windows looks for a scale change once the window has moved, still inside the call
        // that moved it.
        if (msg == WM_WINDOWPOSCHANGED) reinterpret_cast<TwoScaleDesktop*>(self)->afterMove();
        return result;
    }

    RECT rect() const {
        RECT r{};
        GetWindowRect(window_, &r);
        return r;
    }

    void afterMove() {
        // The window's own answer (it takes the suggested rectangle) moves it again: that
        // move is part of this change.
        if (delivering_) return;
        const int dpi = dpiAt(rect());
        if (dpi == dpi_) return;
        delivering_ = true;
        deliver(dpi);
        delivering_ = false;
        EXPECT_EQ(dpiAt(rect()), dpi_) << "the window left the monitor whose scale it just took";
    }

    void deliver(int dpi) {
        const RECT now = rect();
        ScaleChange change;
        change.dpi = dpi;
        change.pending = {now.right - now.left, now.bottom - now.top};
        change.scaled = change.pending;
        if (layout_.asksScaledSize) {
            change.asked = true;
            change.answered = SendMessageW(window_, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                                           reinterpret_cast<LPARAM>(&change.scaled)) != FALSE;
        }
        if (!change.answered) {
            // Without an answer of the window's, its size scales with the scale.
            change.scaled = {MulDiv(change.pending.cx, dpi, dpi_), MulDiv(change.pending.cy, dpi, dpi_)};
        }
        // At the place the move gave the window. (A drag's suggestion keeps the pointer's
        // place in the window instead; the window takes either as it comes.)
        change.suggested = {now.left, now.top, now.left + change.scaled.cx, now.top + change.scaled.cy};
        dpi_ = dpi;
        changes_.push_back(change);
        RECT suggested = change.suggested;
        SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    HWND window_;
    TwoScaleLayout layout_;
    int dpi_;
    bool subclassed_ = false;
    bool delivering_ = false;
    std::vector<ScaleChange> changes_;
};

} // namespace moyuan::testing_support
