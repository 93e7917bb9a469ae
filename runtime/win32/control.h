// What every control of a form has: its own copy of what the form says of it, its window, the
// cursor it shows, a route for its events to the bound handlers, and the operations that
// differ from one kind of control to the next. Each kind answers those it has; the others do
// nothing, so the runtime asks any control without finding out its kind.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "pictures/picture_bytes.h"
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

    // --- What a kind of control may do ------------------------------------------------------
    // The picture property: the control keeps its own copy.
    virtual void setPicture(std::span<const std::uint8_t>) {}
    // A notification the control sent its parent in WM_COMMAND (a button's BN_CLICKED).
    virtual void commandSent(WORD /*notification*/) {}
    // The window's font, made anew for a new scale; the control draws its text with it.
    virtual void takeFont(HFONT) {}
    // Drawing: the figures vanish; a rectangle with the control's pen and brush.
    virtual void clear() {}
    virtual void drawRectangle(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
    // The picture bytes of what the control shows within `area` (client coordinates), where it
    // can tell them without reading the screen.
    virtual std::optional<PictureBytes> displayedPicture(const RECT& /*area*/) const { return std::nullopt; }
    // Notices: one shown with its tail's tip at the screen point, at the scale `dpi`.
    virtual void showNotice(int /*x*/, int /*y*/, std::wstring_view /*text*/, int /*dpi*/) {}
    // Every message the program takes from its queue; the program losing activation.
    virtual void observe(const MSG&) {}
    virtual void programDeactivated() {}
    // Returns once the screen shows nothing of the control that has gone from it.
    virtual void waitUntilGoneFromScreen() {}
    // A picture was taken of the window's area (empty: of none).
    virtual void pictureTaken(const PictureBytes&) {}
    // The screen is read around a read: what the control shows of its own beyond what it
    // stands for (the loupe over the frozen screen) steps aside and comes back.
    virtual void stepAsideForScreenRead() {}
    virtual void comeBackAfterScreenRead() {}

protected:
    void raise(EventCode code, const MouseArgs& args = {}) {
        if (sink_) sink_(code, args);
    }

private:
    ControlSpec spec_; // (its texts and picture are views of the form's static data)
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
