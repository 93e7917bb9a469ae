#include "runtime/win32/balloon.h"

namespace moyuan::win32 {

namespace {
constexpr wchar_t kClassName[] = L"MoyuanBalloonControl";
}

Balloon::Balloon(const ControlSpec& spec, HWND parent) : Control(spec) {
    createChild(kClassName, spec, parent);
}

Balloon::~Balloon() {
    // The notice's window is its own object's, which goes with notice_ after this one.
    destroyWindow();
}

void Balloon::showNotice(int x, int y, std::wstring_view text, int dpi) {
    if (!hwnd()) return;
    // The notice belongs to the window that holds the control.
    if (!notice_) notice_ = std::make_unique<BalloonNotice>(GetAncestor(hwnd(), GA_ROOT));
    notice_->show(x, y, text, dpi);
}

void Balloon::observe(const MSG& msg) {
    if (notice_) notice_->observe(msg);
}

void Balloon::programDeactivated() {
    if (notice_) notice_->ownerDeactivated();
}

void Balloon::waitUntilGoneFromScreen() {
    if (notice_) notice_->waitUntilGoneFromScreen();
}

} // namespace moyuan::win32
