// A push button: caption centred and wrapped, never a default button. Its click arrives at
// the parent as WM_COMMAND; the parent finds the button by its window handle, since
// WM_COMMAND carries only the low 16 bits of an id.
#pragma once

#include "runtime/win32/control.h"

namespace moyuan::win32 {

class Button final : public Control {
public:
    Button(const ControlSpec& spec, HWND parent);
    ~Button() override;
    HWND window() const override { return hwnd_; }

    // A click reaches the parent as BN_CLICKED.
    void commandSent(WORD notification) override {
        if (notification == BN_CLICKED) raise(EventCode::Click);
    }
    void takeFont(HFONT font) override;

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND hwnd_ = nullptr;
};

} // namespace moyuan::win32
