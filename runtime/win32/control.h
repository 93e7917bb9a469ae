// What every control of a form has: its id and name from the form, its window, the cursor
// it shows, and a route for its events to the bound handlers.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <functional>
#include <string_view>

#include "runtime/form_definition.h"

namespace moyuan::win32 {

using EventSink = std::function<void(EventCode, const MouseArgs&)>;

class Control {
public:
    explicit Control(const ControlSpec& spec) : spec_(spec) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    virtual HWND window() const = 0;

    ControlId id() const { return spec_.id; }
    ControlKind kind() const { return spec_.kind; }
    const ControlSpec& spec() const { return spec_; }

    // Cursor code 0 is the control's own default arrow, 2 the cross.
    void setCursorCode(int code) { cursorCode_ = code; }
    int cursorCode() const { return cursorCode_; }

    void setEventSink(EventSink sink) { sink_ = std::move(sink); }

protected:
    void raise(EventCode code, const MouseArgs& args = {}) {
        if (sink_) sink_(code, args);
    }

private:
    const ControlSpec& spec_;
    int cursorCode_ = kCursorDefault;
    EventSink sink_;
};

// WM_SETCURSOR of a window whose pointer follows a cursor code: over its own client area a
// code other than 0 shows its pointer (the cross for 2) and answers the message, true;
// otherwise the default processing shows the class's arrow.
inline bool setCursorOfCode(HWND window, WPARAM wp, LPARAM lp, int code) {
    if (code == kCursorDefault || reinterpret_cast<HWND>(wp) != window || LOWORD(lp) != HTCLIENT)
        return false;
    SetCursor(LoadCursorW(nullptr, code == kCursorCross ? IDC_CROSS : IDC_ARROW));
    return true;
}

// The key state of a mouse message: Ctrl 1, Shift 2, Alt 4.
inline int keyStateOf(WPARAM mouseKeys) {
    int keys = 0;
    if (mouseKeys & MK_CONTROL) keys |= kKeyCtrl;
    if (mouseKeys & MK_SHIFT) keys |= kKeyShift;
    if (GetKeyState(VK_MENU) < 0) keys |= kKeyAlt;
    return keys;
}

// The client coordinates of a mouse message, signed: left of and above the window they are
// negative, as they are while the window holds the mouse and the pointer is beyond it.
inline MouseArgs mouseArgsOf(WPARAM wp, LPARAM lp) {
    return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp), keyStateOf(wp)};
}

} // namespace moyuan::win32
