// A window class whose messages reach one member function of a C++ object. The object's
// address travels in the creation parameters and is stored at WM_NCCREATE.
//
// A window dies before the object's own members: each derived class calls destroyWindow()
// first thing in its destructor, while the fonts, icons, bitmaps and brushes its window and
// child windows use are still there. (By the time this base's destructor runs they are gone.)
#pragma once

#include <windows.h>

#include "runtime/form_definition.h"
#include "runtime/win32/failure_trace.h"

namespace moyuan::win32 {

template <typename Derived>
class BaseWindow {
public:
    BaseWindow() = default;
    BaseWindow(const BaseWindow&) = delete;
    BaseWindow& operator=(const BaseWindow&) = delete;
    // Only a safety net: a derived class has destroyed its window already.
    virtual ~BaseWindow() { destroyWindow(); }

    HWND hwnd() const { return hwnd_; }

protected:
    // Destroys the window, and with it its child and owned windows. The object's owner is
    // letting go of it, so no message of the teardown reaches the object any more.
    void destroyWindow() {
        if (!hwnd_) return;
        const HWND hwnd = hwnd_;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        DestroyWindow(hwnd);
    }

    // Registers the class once per process; later calls find it registered.
    static void registerClass(const wchar_t* className, HCURSOR cursor, HICON icon = nullptr,
                              UINT style = 0) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc)) return;
        wc.style = style;
        wc.lpfnWndProc = &BaseWindow::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = cursor;
        wc.hIcon = icon;
        wc.lpszClassName = className;
        if (!RegisterClassExW(&wc)) traceFailure(L"RegisterClassExW");
    }

    HWND create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x,
                int y, int width, int height, HWND parent, HMENU idOrMenu) {
        const HWND created = CreateWindowExW(exStyle, className, title, style, x, y, width, height,
                                             parent, idOrMenu, GetModuleHandleW(nullptr), this);
        if (!created) traceFailure(L"CreateWindowExW");
        return created;
    }

    // The window of a control with a class of its own: registers the class once (with the
    // arrow as its cursor and the given class style) and creates a child without title,
    // hidden and clipped by its siblings, at the place the form gives and with the control's
    // id.
    HWND createChild(const wchar_t* className, const ControlSpec& spec, HWND parent,
                     UINT classStyle = 0, DWORD style = 0) {
        registerClass(className, LoadCursorW(nullptr, IDC_ARROW), nullptr, classStyle);
        return create(className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, spec.place.left,
                      spec.place.top, spec.place.width, spec.place.height, parent,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(spec.id)));
    }

    // The window is gone (WM_NCDESTROY): the object no longer owns a handle.
    virtual void onDestroyed() {}

    LRESULT defaultProc(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        Derived* self = nullptr;
        if (msg == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            self = static_cast<Derived*>(static_cast<BaseWindow*>(cs->lpCreateParams));
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        } else {
            self = reinterpret_cast<Derived*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        }
        if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            const LRESULT r = self->handleMessage(msg, wp, lp);
            self->hwnd_ = nullptr;
            static_cast<BaseWindow*>(self)->onDestroyed();
            return r;
        }
        return self->handleMessage(msg, wp, lp);
    }

    HWND hwnd_ = nullptr;
};

} // namespace moyuan::win32
