// The balloon in which the program shows short notices: a rounded body with the text, a
// tail whose tip points at a place on the screen, a soft shadow, slightly see-through. It
// shows at once, never takes the focus, and goes away at the user's next click, wheel turn
// or key press, or when the program loses activation.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/portable/display_scale.h"
#include "runtime/win32/base_window.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

// The balloon's measures, in pixels at 96 dpi (balloonMeasuresAt scales them).
inline constexpr int kBalloonMargin = 12;        // between the text and the body's edge
inline constexpr int kBalloonCorner = 16;        // the corners' ellipse is this wide and high
inline constexpr int kBalloonTailBase = 12;      // the tail's width where it meets the body
inline constexpr int kBalloonTailLength = 16;    // from the body's edge row to the tip
inline constexpr int kBalloonTailInset = 16;     // from the body's end column to the tip
inline constexpr int kBalloonShadowDx = 5;       // the shadow lies this far right...
inline constexpr int kBalloonShadowDy = 3;       // ...and this far down
inline constexpr int kBalloonShadowBlur = 7;     // box blur, this many pixels square
inline constexpr int kBalloonShadowPercent = 60; // the shadow's darkness at its core
inline constexpr BYTE kBalloonOpacity = 230;     // of 255: the whole balloon, 10 % see-through
// How long a read of the screen waits at most for the windows under a hidden notice, and how
// often it looks again meanwhile.
inline constexpr unsigned kRepaintWaitMs = 1000;
inline constexpr unsigned kRepaintPollMs = 2;
// The tail sits on the flat part of the edge even under the shortest text.
inline constexpr int kBalloonMinWidth = 2 * kBalloonTailInset + kBalloonTailBase;

// The measures above at a display scale.
struct BalloonMeasures {
    int margin = kBalloonMargin, corner = kBalloonCorner;
    int tailBase = kBalloonTailBase, tailLength = kBalloonTailLength, tailInset = kBalloonTailInset;
    int shadowDx = kBalloonShadowDx, shadowDy = kBalloonShadowDy;
    int blurReach = kBalloonShadowBlur / 2; // the blur is this many pixels on each side of one

    int blur() const { return 2 * blurReach + 1; }
    int minWidth() const { return 2 * tailInset + tailBase; }
};
BalloonMeasures balloonMeasuresAt(int dpi);

// Where the parts of a balloon go, in screen coordinates. Rectangles leave out their right
// and bottom edges, as Win32 rectangles do.
//
// The tail is a right-angled triangle. Its upright side runs straight from the tip to the
// body, 16 columns in from the body's end; its base lies on the body's edge row and reaches
// 12 pixels from there toward the body's middle. So with the body above the point and the
// tail at its left end, the tail's corners are the tip (x, y), (x, y - 16) and
// (x + 12, y - 16), where x = body.left + 16 and y - 16 = body.bottom - 1, the body's last
// row: the tail fills the 16 rows under the body, 12 pixels wide next to it, 1 at the tip.
// The other placements are mirror images of this one.
struct BalloonLayout {
    BalloonMeasures measures; // the scale the balloon is laid out for
    RECT body{};        // the rounded rectangle, border included
    POINT tail[3]{};    // the tip; the base corner on the upright side; the other base corner
    RECT window{};      // body, tail and shadow: the balloon window's place
    bool below = false; // the body lies below the point, the tail on its top edge
    bool tailRight = false; // the tail sits at the body's right end
};

// Places a balloon around text of that extent so that its tip is the pixel `tip`. The body
// goes above the point with the tail at its left end; it moves below the point when above it
// would leave the screen at the top, and the tail moves to the right end when the body would
// leave the screen on the right. Its measures are those of `dpi`.
BalloonLayout layoutBalloon(SIZE textExtent, POINT tip, SIZE screen, int dpi = kBaseDpi);

// Whether the pixel (x, y), in screen coordinates, belongs to the body or the tail.
bool balloonCovers(const BalloonLayout& layout, int x, int y);

class BalloonNotice final : public BaseWindow<BalloonNotice> {
public:
    // The balloon is a popup owned by `owner`, the program's main window.
    explicit BalloonNotice(HWND owner);

    // Shows `text` with the tail's tip at the screen pixel (tipX, tipY), in place of any
    // notice shown before, at the scale `dpi` (0: its owner's).
    void show(int tipX, int tipY, std::wstring_view text, int dpi = 0);
    void hide();
    bool isShown() const;
    HWND window() const { return hwnd(); }

    // Every message the program's message loops take from the queue passes here first. A
    // mouse button pressed anywhere in the program, a wheel turned or a key pressed hides
    // the notice. The message goes on as it was.
    void observe(const MSG& msg);

    // The program lost activation.
    void ownerDeactivated();

    // Once the notice has hidden, the screen may still show it where the windows beneath have
    // not repainted yet: without a compositor nothing else puts back those pixels. A hide asks
    // them to repaint; this returns once the screen shows no trace of the notice, or after
    // kRepaintWaitMs when some window beneath does not repaint. Every read of the screen
    // after a hide waits here first. Returns the milliseconds waited.
    unsigned waitUntilGoneFromScreen();

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    bool ensureWindow();
    bool present(int tipX, int tipY, std::wstring_view text, int dpi);

    // Whether the screen still shows a pixel of the notice that was shown last.
    bool traceOnScreen() const;

    HWND owner_;
    UniqueFont font_;
    int fontDpi_ = 0; // the scale font_ is made for
    // The notice on screen: its window's place, what the screen showed beneath each of its
    // pixels (32-bit BGRA, row by row), which of its pixels hide the screen and the colours
    // the notice gave them.
    RECT shownPlace_{};
    std::vector<std::uint32_t> shownBeneath_;
    std::vector<bool> shownOpaque_;
    std::vector<std::uint32_t> shownPixels_;
    bool mayLinger_ = false; // hidden since it was shown, and not yet seen gone
};

} // namespace moyuan::win32
