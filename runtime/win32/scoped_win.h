// Thin owning wrappers for Win32 handles. Each is move-only, so a handle can never be
// released twice by an accidental copy.
#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

namespace moyuan::win32 {

// The value that means "no handle": 0 for most kinds.
template <typename Handle>
struct ZeroIsNone {
    static Handle none() { return Handle{}; }
};

// A handle together with the call that releases it and the value that means none, as wil's
// owners have them. A release that reports success (returns bool) is passed on by reset().
template <typename Handle, typename Release, typename None = ZeroIsNone<Handle>>
class Unique {
public:
    Unique() = default;
    explicit Unique(Handle h) : handle_(h) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, None::none())) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, None::none()));
        return *this;
    }
    ~Unique() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != None::none(); }
    Handle release() { return std::exchange(handle_, None::none()); }
    // Releases the handle held (and takes h): whether the release succeeded, where it says.
    bool reset(Handle h = None::none()) {
        bool released = true;
        if (handle_ != None::none()) {
            if constexpr (std::is_same_v<std::invoke_result_t<Release, Handle>, bool>)
                released = Release{}(handle_);
            else
                Release{}(handle_);
        }
        handle_ = h;
        return released;
    }

private:
    Handle handle_ = None::none();
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct DeleteMemoryDc {
    void operator()(HDC h) const { DeleteDC(h); }
};
struct CloseKernelHandle {
    // A file's close can report a late write error.
    bool operator()(HANDLE h) const { return CloseHandle(h) != FALSE; }
};
struct DestroyIconHandle {
    void operator()(HICON h) const { DestroyIcon(h); }
};
struct CloseFindHandle {
    void operator()(HANDLE h) const { FindClose(h); }
};
struct FreeModuleHandle {
    void operator()(HMODULE h) const { FreeLibrary(h); }
};
// What CreateFile and FindFirstFile give when they fail.
struct InvalidHandleIsNone {
    static HANDLE none() { return INVALID_HANDLE_VALUE; }
};

using UniqueBitmap = Unique<HBITMAP, DeleteGdiObject>;
using UniqueBrush = Unique<HBRUSH, DeleteGdiObject>;
using UniquePen = Unique<HPEN, DeleteGdiObject>;
using UniqueFont = Unique<HFONT, DeleteGdiObject>;
using UniqueRegion = Unique<HRGN, DeleteGdiObject>;
using UniquePalette = Unique<HPALETTE, DeleteGdiObject>;
using UniqueMemoryDc = Unique<HDC, DeleteMemoryDc>;
using UniqueIcon = Unique<HICON, DestroyIconHandle>;
using UniqueFile = Unique<HANDLE, CloseKernelHandle, InvalidHandleIsNone>;
// An event, a file mapping, a thread: 0 when there is none.
using UniqueHandle = Unique<HANDLE, CloseKernelHandle>;
using UniqueFindHandle = Unique<HANDLE, CloseFindHandle, InvalidHandleIsNone>;
using UniqueModule = Unique<HMODULE, FreeModuleHandle>;

// A device context from GetDC or GetWindowDC, given back with ReleaseDC to its window.
class WindowDc {
public:
    static WindowDc client(HWND hwnd) { return WindowDc(hwnd, GetDC(hwnd)); }
    static WindowDc whole(HWND hwnd) { return WindowDc(hwnd, GetWindowDC(hwnd)); }
    static WindowDc screen() { return client(nullptr); }

    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    WindowDc(WindowDc&& o) noexcept
        : hwnd_(std::exchange(o.hwnd_, nullptr)), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDc& operator=(WindowDc&&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    WindowDc(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint and EndPaint as one object.
class PaintDc {
public:
    explicit PaintDc(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd_, &ps_); }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(hwnd_, &ps_); }
    HDC get() const { return ps_.hdc; }
    const RECT& area() const { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
};

// Selects an object into a device context and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    bool ok() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Selects a palette into a device context and puts the previous one back.
class PaletteSelection {
public:
    PaletteSelection(HDC dc, HPALETTE palette, bool background = false)
        : dc_(dc), previous_(SelectPalette(dc, palette, background)) {}
    PaletteSelection(const PaletteSelection&) = delete;
    PaletteSelection& operator=(const PaletteSelection&) = delete;
    ~PaletteSelection() {
        if (previous_) SelectPalette(dc_, previous_, FALSE);
    }
    bool ok() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HPALETTE previous_;
};

// A block of global memory from GlobalAlloc. A block that SetClipboardData took belongs to
// the system from then on: release() it, so that it is not freed here.
struct FreeGlobalMemory {
    void operator()(HGLOBAL h) const { GlobalFree(h); }
};
using UniqueGlobalMemory = Unique<HGLOBAL, FreeGlobalMemory>;

// GlobalLock and GlobalUnlock as one object.
class GlobalMemoryLock {
public:
    explicit GlobalMemoryLock(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {}
    GlobalMemoryLock(const GlobalMemoryLock&) = delete;
    GlobalMemoryLock& operator=(const GlobalMemoryLock&) = delete;
    ~GlobalMemoryLock() {
        if (data_) GlobalUnlock(memory_);
    }
    void* data() const { return data_; }

private:
    HGLOBAL memory_;
    void* data_;
};

// The clipboard opened for a window; closed again when this goes, on every path.
class OpenedClipboard {
public:
    OpenedClipboard() = default;
    static OpenedClipboard open(HWND window) { return OpenedClipboard(OpenClipboard(window) != FALSE); }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    OpenedClipboard(OpenedClipboard&& o) noexcept : open_(std::exchange(o.open_, false)) {}
    OpenedClipboard& operator=(OpenedClipboard&& o) noexcept {
        if (this != &o) {
            close();
            open_ = std::exchange(o.open_, false);
        }
        return *this;
    }
    ~OpenedClipboard() { close(); }
    explicit operator bool() const { return open_; }

private:
    explicit OpenedClipboard(bool open) : open_(open) {}
    void close() {
        if (std::exchange(open_, false)) CloseClipboard();
    }
    bool open_ = false;
};

// SetStretchBltMode and friends put back on scope exit.
class StretchModeScope {
public:
    StretchModeScope(HDC dc, int mode) : dc_(dc), previous_(SetStretchBltMode(dc, mode)) {}
    StretchModeScope(const StretchModeScope&) = delete;
    StretchModeScope& operator=(const StretchModeScope&) = delete;
    ~StretchModeScope() {
        if (previous_) SetStretchBltMode(dc_, previous_);
    }

private:
    HDC dc_;
    int previous_;
};

} // namespace moyuan::win32
