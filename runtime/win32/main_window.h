// A form's top-level window: frame styles by border code, the light-grey client area, its
// font and icon, and the controls it owns. Clicks of its buttons are routed here.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/win32/base_window.h"
#include "runtime/win32/control.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

class MainWindow final : public BaseWindow<MainWindow> {
public:
    // Creates the window hidden, at the given outer rectangle, laid out for `dpi`.
    MainWindow(const WindowSpec& spec, const Bounds& outer, int dpi);
    // The window and its controls' windows go first, then the font and icons they show.
    ~MainWindow() override { destroyWindow(); }

    const WindowSpec& spec() const { return spec_; }

    // The scale the window is laid out for: where it starts, then the one its monitor has.
    int dpi() const { return dpi_; }
    // The window's font, the default GUI font at the window's scale, which its buttons use.
    HFONT font() const { return font_.get(); }

    void addControl(std::unique_ptr<Control> control);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* findControl(ControlId id) const;
    Control* findControl(HWND hwnd) const;

    // A write of one edge of the outer rectangle, a move or a resize of the program's own: the
    // window ends at exactly what was written, whatever the scale of the monitor it comes to.
    void writeOwnEdge(Edge edge, int value);

    // 0: no frame and no caption; 6: fixed frame, caption, sunken client edge. The outer
    // rectangle stays where it is.
    void setBorder(int border);
    int border() const { return border_; }

    void setCursorCode(int code) { cursorCode_ = code; }
    int cursorCode() const { return cursorCode_; }

    // Called once the window is gone.
    void onGone(std::function<void()> callback) { gone_ = std::move(callback); }

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    void onDestroyed() override {
        if (gone_) gone_();
    }
    // The window is now on a monitor of another scale: it lays out its controls and font
    // again and, unless the program itself is moving it, takes the place the system suggests.
    void changeDpi(int dpi, const RECT& suggested);
    // The keyboard, as in a dialog: the control that has it is remembered when the window
    // loses the activation and gets it back when the window is active again; at first, and
    // where that control cannot take it, the keyboard goes to the first control of the form
    // that has a tab stop (the one made first: the lowest in the stack).
    void rememberFocus();
    void giveBackFocus();
    // The controls where the form puts them at `dpi` (or in proportion), and the font.
    void layOutFor(int dpi);

    WindowSpec spec_; // its own copy (its caption is a view of the form's static text)
    int border_;
    int dpi_;
    // How many moves of the program's own are under way. Windows tells of a scale change
    // from inside the call that moved the window, so one that comes while this is not 0
    // comes from the program's move; any other comes from the user's (or the system's).
    int ownMoves_ = 0;
    UniqueFont font_;
    int cursorCode_ = kCursorDefault;
    UniqueBrush background_;
    UniqueIcon bigIcon_, smallIcon_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::function<void()> gone_;
    HWND focused_ = nullptr; // the control that had the keyboard when the window was left
};

} // namespace moyuan::win32
