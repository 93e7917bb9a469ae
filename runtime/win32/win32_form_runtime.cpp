#include "runtime/win32/win32_form_runtime.h"

#include <string>

#include "runtime/portable/display_scale.h"
#include "runtime/win32/clipboard.h"
#include "runtime/win32/fatal_error.h"
#include "runtime/win32/file_writer.h"
#include "runtime/win32/gdi_snapshot.h"
#include "runtime/win32/input_refusal.h"
#include "runtime/win32/primary_screen.h"
#include "runtime/win32/text_input_box.h"
#include "runtime/win32/wide_text.h"
#include "runtime/win32/window_builder.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

namespace {

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

Edge edgeOf(Property p) {
    switch (p) {
    case Property::Left: return Edge::Left;
    case Property::Top: return Edge::Top;
    case Property::Width: return Edge::Width;
    default: return Edge::Height;
    }
}

bool isEdge(Property p) {
    return p == Property::Left || p == Property::Top || p == Property::Width || p == Property::Height;
}

} // namespace

Win32FormRuntime::~Win32FormRuntime() = default;

void Win32FormRuntime::startRuntime(const FormDefinition& form) {
    form_ = form;
    const std::wstring folder = programFolder();
    if (folder.empty() || !SetCurrentDirectoryW(folder.c_str()))
        fatalError(L"The program's folder cannot be made the current directory.");
}

void Win32FormRuntime::addExitRoutine(ExitRoutine routine) { exitList_.add(routine); }

void Win32FormRuntime::loadStartWindow(ControlId windowId) {
    windowForm_ = form_.find(windowId);
    if (!windowForm_) fatalError(L"The start window is not among the program's forms.");
    window_ = buildWindow(*windowForm_, [this](const Control& c) { return sinkFor(c); });
    if (!window_) fatalError(L"The start window cannot be created.");
    ++windowsAlive_;
    window_->onGone([this] {
        // The last window of the program is gone: end the message loop with exit code 0.
        if (--windowsAlive_ == 0 && loopStarted_) PostQuitMessage(0);
    });
}

EventSink Win32FormRuntime::sinkFor(const Control& control) {
    const ControlId id = control.id();
    return [this, id](EventCode code, const MouseArgs& args) { raise(id, code, args); };
}

void Win32FormRuntime::raise(ControlId id, EventCode code, const MouseArgs& args) {
    if (!windowForm_) return;
    // A control under a drawing panel is out of reach: nothing it raises runs a handler.
    if (covered_.covers(windowOf(id))) return;
    // A minimised window may keep the keyboard: a key on its focused button clicks it. What
    // the click starts starts from the window as the user sees it again, restored.
    if (code == EventCode::Click && window_ && IsIconic(window_->hwnd())) ShowWindow(window_->hwnd(), SW_RESTORE);
    for (const EventBinding& b : windowForm_->bindings) {
        if (b.control != id || b.code != code || !b.handler) continue;
        b.handler(*this, args);
    }
}

void Win32FormRuntime::runMessageLoop() {
    loopStarted_ = true;
    if (windowsAlive_ == 0) return;
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exitCode_ = static_cast<int>(msg.wParam);
            break;
        }
        if (got == -1) break;
        observe(msg);
        if (preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32FormRuntime::observe(const MSG& msg) const {
    eachControl([&](Control& c) { c.observe(msg); });
}

bool Win32FormRuntime::belongsToMainWindow(HWND hwnd) const {
    const HWND main = window_ ? window_->hwnd() : nullptr;
    return main && hwnd && (hwnd == main || IsChild(main, hwnd));
}

bool Win32FormRuntime::dropSecondClick(const MSG& msg) {
    const auto window = reinterpret_cast<std::uintptr_t>(msg.hwnd);
    if (msg.message == WM_LBUTTONUP) return secondClick_.dropRelease(window);
    if (msg.message != WM_LBUTTONDOWN) return false;
    const Control* target = window_->findControl(msg.hwnd);
    const DoubleClickLimits limits{GetDoubleClickTime(), GetSystemMetrics(SM_CXDOUBLECLK),
                                   GetSystemMetrics(SM_CYDOUBLECLK)};
    return secondClick_.dropPress(window, target && target->kind() == ControlKind::DrawPanel, msg.time,
                                  msg.pt.x, msg.pt.y, limits);
}

bool Win32FormRuntime::preTranslate(const MSG& msg) {
    // (Only these three are looked at: a pointer move passes at once.)
    if (msg.message != WM_KEYDOWN && msg.message != WM_LBUTTONDOWN && msg.message != WM_LBUTTONUP) return false;
    if (!belongsToMainWindow(msg.hwnd)) return false;
    // A double-click by habit on a button whose click spreads a drawing panel under the
    // pointer (the frozen screen): the second click is no click of the panel's.
    if (dropSecondClick(msg)) return true;
    if (msg.message != WM_KEYDOWN) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const HWND main = window_->hwnd();
    if (msg.wParam == VK_ESCAPE && windowForm_->window.escCloses && !ctrl && !shift && !alt) {
        SendMessageW(main, WM_CLOSE, 0, 0);
        return true;
    }
    if (msg.wParam == VK_TAB && !ctrl && !alt) {
        // Tab and Shift+Tab move the focus among the controls with a tab stop, never to one
        // under a drawing panel.
        HWND next = GetNextDlgTabItem(main, GetFocus(), shift);
        if (next && !covered_.covers(next)) SetFocus(next);
        return true;
    }
    if (msg.wParam == 'C' && ctrl && !shift && !alt) {
        // Ctrl+C is the window's copy command, once per press (not again while the key
        // repeats). While controls lie under a drawing panel, no key but Esc acts.
        const bool repeated = (msg.lParam & (1 << 30)) != 0;
        if (!repeated && !covered_.coversAny())
            raise(kMainWindowAsControl, EventCode::Copy, {0, 0, kKeyCtrl});
        return true;
    }
    return false;
}

int Win32FormRuntime::exitStep() {
    exitList_.runAll();
    window_.reset();
    return exitCode_;
}

Control* Win32FormRuntime::control(ControlId id) const { return window_ ? window_->findControl(id) : nullptr; }

HWND Win32FormRuntime::windowOf(ControlId id) const {
    if (!window_) return nullptr;
    if (id == kMainWindowAsControl) return window_->hwnd();
    Control* c = control(id);
    return c ? c->window() : nullptr;
}

void Win32FormRuntime::refreshCursor() const {
    // The pointer shape follows a change at once, not only at the next move.
    POINT p{};
    if (!GetCursorPos(&p)) return;
    HWND under = WindowFromPoint(p);
    if (!belongsToMainWindow(under)) return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

void Win32FormRuntime::setCursorCode(ControlId id, std::int32_t code) {
    if (id == kMainWindowAsControl) {
        if (window_) window_->setCursorCode(code);
    } else if (Control* c = control(id)) {
        c->setCursorCode(code);
    }
    refreshCursor();
}

void Win32FormRuntime::setProperty(ControlId id, Property property, std::int32_t value) {
    HWND hwnd = windowOf(id);
    if (!hwnd) return;
    if (isEdge(property)) {
        // Only a window that shows can come under the pointer or leave it.
        const bool shown = IsWindowVisible(hwnd) != FALSE;
        if (id == kMainWindowAsControl) window_->writeOwnEdge(edgeOf(property), value);
        else writeEdge(hwnd, edgeOf(property), value);
        if (shown) refreshCursor();
    } else if (property == Property::Visible) {
        const bool isWindow = id == kMainWindowAsControl;
        ShowWindow(hwnd, value ? (isWindow ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
    } else if (property == Property::Cursor) {
        setCursorCode(id, value);
    } else if (property == Property::Border && id == kMainWindowAsControl) {
        window_->setBorder(value);
    }
    if (id != kMainWindowAsControl && isEdge(property)) covered_.updateAfterMove(*window_, hwnd);
    else if (id != kMainWindowAsControl && property == Property::Visible) covered_.update(*window_);
}

std::int32_t Win32FormRuntime::property(ControlId id, Property property) {
    HWND hwnd = windowOf(id);
    if (!hwnd) return 0;
    if (isEdge(property)) return readEdge(hwnd, edgeOf(property));
    if (property == Property::Visible) return ownVisibleFlag(hwnd) ? 1 : 0;
    if (property == Property::Border && id == kMainWindowAsControl) return window_->border();
    if (property == Property::Cursor) {
        if (id == kMainWindowAsControl) return window_->cursorCode();
        if (Control* c = control(id)) return c->cursorCode();
    }
    return 0;
}

void Win32FormRuntime::setBytesProperty(ControlId id, Property property,
                                        std::span<const std::uint8_t> bytes) {
    if (property == Property::Cursor) {
        setCursorCode(id, bytesToInteger(bytes));
    } else if (property == Property::Picture) {
        if (Control* c = control(id)) c->setPicture(bytes);
    }
}

void Win32FormRuntime::clearPanel(ControlId id) {
    if (Control* c = control(id)) c->clear();
}

void Win32FormRuntime::drawRectangle(ControlId id, int x1, int y1, int x2, int y2) {
    if (Control* c = control(id)) c->drawRectangle(x1, y1, x2, y2);
}

WindowHandle Win32FormRuntime::windowHandle(ControlId id) {
    return reinterpret_cast<WindowHandle>(windowOf(id));
}

int Win32FormRuntime::screenWidth() { return primaryScreenSize().width; }
int Win32FormRuntime::screenHeight() { return primaryScreenSize().height; }
int Win32FormRuntime::formLength(int length) { return window_ ? scaleForDpi(length, window_->dpi()) : length; }

PictureBytes Win32FormRuntime::snapshot(WindowHandle window) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    PictureBytes picture;
    if (auto fromPanel = displayedByPanel(hwnd)) {
        picture = std::move(*fromPanel);
    } else {
        eachControl([](Control& c) { c.stepAsideForScreenRead(); });
        waitUntilNoticesGone();
        picture = gdi::snapshotWindowArea(hwnd);
        eachControl([](Control& c) { c.comeBackAfterScreenRead(); });
    }
    eachControl([&](Control& c) { c.pictureTaken(picture); });
    return picture;
}

void Win32FormRuntime::waitUntilNoticesGone() const {
    // Wine: a notice hidden a moment ago (at the click that asked for this snapshot, say) may
    // still show where the windows beneath it have not repainted yet. Where the system
    // composes layered windows, a read of the screen never shows it and this returns at once.
    eachControl([](Control& c) { c.waitUntilGoneFromScreen(); });
}

std::optional<PictureBytes> Win32FormRuntime::displayedByPanel(HWND hwnd) const {
    // A hidden control of ours that lies wholly over a drawing panel: what the screen shows
    // there is the panel's own picture, which the panel can copy from its bitmap, at a cost
    // that follows the area rather than a read of the screen.
    if (!window_ || !hwnd || !IsWindow(hwnd) || IsWindowVisible(hwnd)) return std::nullopt;
    if (!window_->findControl(hwnd)) return std::nullopt;
    RECT area{};
    GetWindowRect(hwnd, &area);
    if (IsRectEmpty(&area)) return std::nullopt;

    // Each shown control that holds the area and can tell what it shows there without reading
    // the screen (a drawing panel) answers whether the screen shows that part of it; the one
    // it does show (the topmost) answers.
    for (const auto& c : window_->controls()) {
        if (!IsWindowVisible(c->window())) continue;
        RECT controlArea{}, inside{};
        GetWindowRect(c->window(), &controlArea);
        if (!IntersectRect(&inside, &controlArea, &area) || !EqualRect(&inside, &area)) continue;
        RECT onControl = area;
        MapWindowPoints(nullptr, c->window(), reinterpret_cast<POINT*>(&onControl), 2);
        if (auto picture = c->displayedPicture(onControl)) return picture;
    }
    return std::nullopt;
}

bool Win32FormRuntime::textInput(const Text& prompt, const Text& title, const Text& initialText,
                                 Text& variable, InputType, TextPurpose purpose) {
    if (!window_ || !window_->hwnd()) return false;
    const TextInputRequest request{gbkToWide(prompt), gbkToWide(title), gbkToWide(initialText),
                                   [purpose](const std::wstring& text) { return inputRefusal(text, purpose); },
                                   window_->dpi()};
    // The box has its own message loop: the notices watch its messages too.
    const auto answer = runTextInputBox(window_->hwnd(), request, [this](const MSG& msg) { observe(msg); });
    if (!answer) return false;
    // The box took only text that GBK can hold.
    const auto gbk = wideToGbk(*answer);
    if (!gbk) return false;
    variable = *gbk;
    return true;
}

void Win32FormRuntime::balloonNotice(ControlId id, int x, int y, const Text& text, IconIndex) {
    // Notices carry no icon; they show at the scale of the window, which follows it from
    // monitor to monitor.
    if (Control* c = control(id)) c->showNotice(x, y, gbkToWide(text), window_->dpi());
}

bool Win32FormRuntime::copyPictureToClipboard(std::span<const std::uint8_t> picture) {
    // The main window owns what it puts there.
    const HWND owner = window_ ? window_->hwnd() : nullptr;
    return putPictureOnClipboard(owner, picture).put;
}

bool Win32FormRuntime::writeFile(const Text& fileName, std::span<const std::uint8_t> bytes) {
    return writeFileSafely(gbkToWide(fileName), bytes);
}

} // namespace moyuan::win32
