// The loupe window beside the cross on the frozen screen: a child of the capture surface that
// draws itself from the surface's own bitmap (so no picture taken of the surface ever holds
// it), lets every mouse message through to the surface, and carries its readout as its name,
// where another program (a screen reader) reads it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/portable/loupe_layout.h"
#include "runtime/win32/base_window.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

inline constexpr wchar_t kLoupeClassName[] = L"MoyuanLoupe";

class Loupe final : public BaseWindow<Loupe> {
public:
    explicit Loupe(HWND surface);
    ~Loupe() override { destroyWindow(); }
    HWND window() const { return hwnd(); }

    // What the loupe shows: the pixels around `pointer` (the surface's client pixels), each
    // in the colour `colourAt` gives it, and the readout's two lines.
    struct View {
        ScreenPoint pointer;
        std::function<std::uint32_t(ScreenPoint)> colourAt;
        std::wstring firstLine, colourLine;
        int dpi = 96;
    };
    // Draws the view at its place beside the pointer on a surface of `surfaceSize`, shown.
    // Returns where the loupe stood before, in the surface's client pixels (empty if hidden),
    // which the surface paints again: nothing else does.
    RECT show(View view, PixelSize surfaceSize);
    // Hides it; returns where it stood, as show() does.
    RECT hide();
    bool shown() const { return hwnd() && IsWindowVisible(hwnd()); }

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    void paint(HDC dc);
    // The height of a line of the readout in the window's font.
    int lineHeight() const;
    HGDIOBJ font() const;

    View view_;
    LoupeMeasures measures_;
    int line_ = 0; // the readout's line height at view_.dpi
    std::wstring name_;      // the readout its window carries as its name
    UniqueBitmap canvas_;    // where it is drawn before it goes on the screen
    std::uint32_t* canvasBits_ = nullptr;
    PixelSize canvasSize_;
};

} // namespace moyuan::win32
