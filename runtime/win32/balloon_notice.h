// The balloon in which the program shows short notices: a rounded body with the text, a
// tail whose tip points at a place on the screen, a soft shadow, slightly see-through. It
// shows at once, never takes the focus, and goes away at the user's next click, wheel turn
// or key press, or when the program loses activation. Where its parts go and what colour each
// of its pixels takes are worked out in runtime/portable/balloon_layout.h and
// balloon_composition.h; this is the window that shows them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/win32/base_window.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

// How long a read of the screen waits at most for the windows under a hidden notice, and how
// often it looks again meanwhile.
inline constexpr unsigned kRepaintWaitMs = 1000;
inline constexpr unsigned kRepaintPollMs = 2;

// Who lays the balloon's see-through body and soft shadow over the screen.
enum class NoticeBlending {
    AsTheSystemCan, // the system where it composes layered windows, else the program
    BySystem,       // per-pixel alpha, nothing read beneath
    ByProgram,      // opaque pixels blended over a read of the screen beneath
};

class BalloonNotice final : public BaseWindow<BalloonNotice> {
public:
    // The balloon is a popup owned by `owner`, the program's main window.
    explicit BalloonNotice(HWND owner, NoticeBlending blending = NoticeBlending::AsTheSystemCan);
    ~BalloonNotice() override { destroyWindow(); }

    // Shows `text` with the tail's tip at the screen pixel (tipX, tipY), in place of any
    // notice shown before, at the scale `dpi` (0: its owner's).
    void show(int tipX, int tipY, std::wstring_view text, int dpi = 0);
    void hide();
    bool isShown() const;
    HWND window() const { return hwnd(); }
    // The pixels the last notice handed to the system, row by row from the top.
    const std::vector<std::uint32_t>& shownPixels() const { return shownPixels_; }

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
    // after a hide waits here first.
    void waitUntilGoneFromScreen();

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    bool ensureWindow();
    bool systemBlends() const;
    bool ensureFont(int dpi);
    bool present(int tipX, int tipY, std::wstring_view text, int dpi);
    // What the screen shows at `place`, as if the notice shown now were not there.
    std::vector<std::uint32_t> readBeneath(const RECT& place) const;
    bool putOnScreen(HDC screen, HDC memory, const RECT& place);
    void remember(const RECT& place, std::span<const std::uint32_t> pixels,
                  std::vector<std::uint32_t> beneath);

    // Whether the screen still shows a pixel of the notice that was shown last.
    bool traceOnScreen() const;

    HWND owner_;
    NoticeBlending blending_;
    UniqueFont font_;
    int fontDpi_ = 0; // the scale font_ is made for
    // The notice on screen: its window's place, what the screen showed beneath each of its
    // pixels (32-bit BGRA, row by row; nothing where the system blends it), which of its
    // pixels hide the screen and the colours the notice gave them.
    RECT shownPlace_{};
    std::vector<std::uint32_t> shownBeneath_;
    std::vector<std::uint32_t> shownPixels_;
    bool mayLinger_ = false; // hidden since it was shown, and not yet seen gone
};

} // namespace moyuan::win32
