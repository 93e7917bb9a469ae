#include "runtime/win32/main_window.h"

#include "runtime/win32/dpi.h"
#include "runtime/win32/wide_text.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

namespace {

constexpr wchar_t kClassName[] = L"MoyuanMainWindow";

struct FrameStyles {
    DWORD style;
    DWORD exStyle;
};

FrameStyles frameStyles(const WindowSpec& spec, int border) {
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    if (border == kBorderNone) {
        style |= WS_POPUP;
    } else {
        // A fixed frame: no WS_THICKFRAME, so the edges cannot be dragged.
        style |= WS_OVERLAPPED | WS_CAPTION;
        if (spec.controlBox) style |= WS_SYSMENU;
        if (spec.minimizeBox) style |= WS_MINIMIZEBOX;
        if (spec.maximizeBox) style |= WS_MAXIMIZEBOX;
        ex |= WS_EX_CLIENTEDGE;
    }
    return {style, ex | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT};
}

// While it lives, a move of the window is the program's own.
class OwnMove {
public:
    explicit OwnMove(int& depth) : depth_(depth) { ++depth_; }
    ~OwnMove() { --depth_; }
    OwnMove(const OwnMove&) = delete;
    OwnMove& operator=(const OwnMove&) = delete;

private:
    int& depth_;
};

HICON loadProgramIcon(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"DEFAULT_ICON", IMAGE_ICON,
                                         size, size, LR_DEFAULTCOLOR));
}

} // namespace

MainWindow::MainWindow(const WindowSpec& spec, const Bounds& outer, int dpi)
    : spec_(spec), border_(spec.border), dpi_(dpi), font_(guiFontAt(dpi)) {
    bigIcon_.reset(loadProgramIcon(GetSystemMetrics(SM_CXICON)));
    smallIcon_.reset(loadProgramIcon(GetSystemMetrics(SM_CXSMICON)));
    // The icons go to the window itself (WM_SETICON), not to the class: the class outlives
    // this window, the icons do not.
    registerClass(kClassName, LoadCursorW(nullptr, IDC_ARROW));
    background_.reset(CreateSolidBrush(RGB(spec.background.r, spec.background.g, spec.background.b)));

    const FrameStyles fs = frameStyles(spec, border_);
    const std::wstring caption = gbkToWide(spec.caption);
    create(kClassName, caption.c_str(), fs.style, fs.exStyle, outer.left, outer.top, outer.width,
           outer.height, nullptr, nullptr);
    if (!hwnd()) return;
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    // The outer size is the form's, whatever the system made of the creation request.
    SetWindowPos(hwnd(), nullptr, outer.left, outer.top, outer.width, outer.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::addControl(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

Control* MainWindow::findControl(ControlId id) const {
    for (const auto& c : controls_)
        if (c->id() == id) return c.get();
    return nullptr;
}

Control* MainWindow::findControl(HWND hwnd) const {
    if (!hwnd) return nullptr;
    for (const auto& c : controls_)
        if (c->window() == hwnd) return c.get();
    return nullptr;
}

void MainWindow::writeOwnEdge(Edge edge, int value) {
    const OwnMove move(ownMoves_);
    writeEdge(hwnd(), edge, value);
}

void MainWindow::changeDpi(int dpi, const RECT& suggested) {
    if (dpi <= 0 || dpi == dpi_) return;
    layOutFor(dpi);
    // A move of the program's own ends where it was written. Where Windows has not asked the
    // window its size first (per-monitor v1: Windows 8.1 and the first Windows 10), it suggests
    // the window's size scaled to the new scale; taken in the middle of writes that move the
    // window edge by edge, that would leave it larger or smaller than written.
    if (ownMoves_ > 0) return;
    SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::layOutFor(int dpi) {
    // A control still where the form puts it goes where the form puts it at the new scale;
    // one the program has moved keeps its place in proportion.
    for (const auto& c : controls_) {
        const Bounds now = outerBounds(c->window());
        const Bounds formPlace = c->spec().place;
        setOuterBounds(c->window(), now == scaleForDpi(formPlace, dpi_) ? scaleForDpi(formPlace, dpi)
                                                                       : rescaleForDpi(now, dpi_, dpi));
    }
    dpi_ = dpi;
    if (UniqueFont font = guiFontAt(dpi)) {
        // The old font goes only once nothing uses it.
        for (const auto& c : controls_)
            c->takeFont(font.get());
        font_ = std::move(font);
    }
}

void MainWindow::rememberFocus() {
    const HWND focus = GetFocus();
    if (focus && IsChild(hwnd(), focus)) focused_ = focus;
}

void MainWindow::giveBackFocus() {
    const auto canTakeIt = [this](HWND control) {
        return control && IsWindow(control) && IsChild(hwnd(), control) && IsWindowVisible(control) &&
               IsWindowEnabled(control);
    };
    HWND target = canTakeIt(focused_) ? focused_ : nullptr;
    for (HWND c = GetWindow(GetWindow(hwnd(), GW_CHILD), GW_HWNDLAST); !target && c; c = GetWindow(c, GW_HWNDPREV))
        if ((GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && canTakeIt(c)) target = c;
    if (target) SetFocus(target);
}

void MainWindow::setBorder(int border) {
    if (!hwnd() || (border != kBorderNone && border != kBorderFixed)) return;
    const OwnMove move(ownMoves_);
    RECT outer{};
    GetWindowRect(hwnd(), &outer);
    border_ = border;
    const FrameStyles fs = frameStyles(spec_, border_);
    const DWORD keep = GetWindowLongW(hwnd(), GWL_STYLE) & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE);
    SetWindowLongW(hwnd(), GWL_STYLE, static_cast<LONG>(fs.style | keep));
    SetWindowLongW(hwnd(), GWL_EXSTYLE, static_cast<LONG>(fs.exStyle));
    SetWindowPos(hwnd(), nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

LRESULT MainWindow::handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        // WM_COMMAND carries only the low 16 bits of a control id: the control is found by its
        // window handle instead.
        if (lp != 0) {
            if (Control* control = findControl(reinterpret_cast<HWND>(lp))) {
                control->commandSent(HIWORD(wp));
                return 0;
            }
        }
        break;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(hwnd(), &client);
        FillRect(reinterpret_cast<HDC>(wp), &client, background_.get());
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            rememberFocus();
        } else if (!HIWORD(wp)) { // not while minimised
            giveBackFocus();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        giveBackFocus();
        return 0;
    case WM_ACTIVATEAPP:
        if (!wp) {
            for (const auto& c : controls_) c->programDeactivated();
        }
        break;
    case WM_GETFONT:
        // What the window's controls take as their font.
        return reinterpret_cast<LRESULT>(font());
    case WM_GETDPISCALEDSIZE:
        // Per-monitor v2 asks, before it tells of a new scale, what size the window takes
        // there. In the program's own move: the size being written, unchanged. In the user's:
        // the default answer, the size scaled with the scale.
        if (ownMoves_ > 0) return TRUE;
        break;
    case WM_DPICHANGED:
        changeDpi(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_GETMINMAXINFO: {
        // Sizes written as properties are taken as they are: no minimum tracking size.
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize = {0, 0};
        return 0;
    }
    case WM_SETCURSOR:
        if (setCursorOfCode(hwnd(), wp, lp, cursorCode_)) return TRUE;
        break;
    }
    return defaultProc(msg, wp, lp);
}

} // namespace moyuan::win32
