#include "runtime/win32/covered_controls.h"

#include <algorithm>

#include "runtime/portable/control_cover.h"
#include "runtime/win32/main_window.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

namespace {

bool holdsFocus(HWND control) {
    const HWND focus = GetFocus();
    return focus && (focus == control || IsChild(control, focus));
}

} // namespace

// Controls as they lie now, with their windows, in stacking order, the topmost first.
struct CoveredControls::Stack {
    std::vector<StackedControl> controls;
    std::vector<HWND> handles;

    void add(const Control& control, HWND hwnd, bool onTop = false) {
        const StackedControl stacked{control.id(), control.kind(), ownVisibleFlag(hwnd), outerBounds(hwnd)};
        controls.insert(onTop ? controls.begin() : controls.end(), stacked);
        handles.insert(onTop ? handles.begin() : handles.end(), hwnd);
    }
    HWND handleOf(ControlId id) const {
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].id == id) return handles[i];
        return nullptr;
    }
};

void CoveredControls::update(const MainWindow& window) {
    const HWND main = window.hwnd();
    if (!main) return;
    Stack stack;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (const Control* control = window.findControl(child)) stack.add(*control, child);
    apply(stack, main, nullptr);
}

void CoveredControls::updateAfterMove(const MainWindow& window, HWND moved) {
    const Control* control = window.findControl(moved);
    if (!window.hwnd() || !control || ownVisibleFlag(moved)) {
        update(window);
        return;
    }
    // The panels above it, then the control itself.
    Stack stack;
    for (HWND above = GetWindow(moved, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        const Control* other = window.findControl(above);
        if (other && other->kind() == ControlKind::DrawPanel) stack.add(*other, above, true);
    }
    stack.add(*control, moved);
    apply(stack, window.hwnd(), moved);
}

void CoveredControls::apply(const Stack& stack, HWND mainWindow, HWND only) {
    const std::vector<CoveredControl> covered = controlsUnderPanels(stack.controls);
    const auto concerned = [only](HWND control) { return !only || control == only; };
    // Uncovered first, so that a focus handed back lands on a control that is enabled.
    for (const HWND control : std::vector<HWND>(disabled_)) {
        if (!concerned(control)) continue;
        const bool stillCovered = std::any_of(covered.begin(), covered.end(), [&](const CoveredControl& c) {
            return stack.handleOf(c.control) == control;
        });
        if (!stillCovered) uncover(control, mainWindow);
    }
    for (const CoveredControl& c : covered) {
        const HWND control = stack.handleOf(c.control);
        if (control && concerned(control) && !covers(control)) cover(control, stack.handleOf(c.panel));
    }
}

bool CoveredControls::covers(HWND control) const {
    return std::find(disabled_.begin(), disabled_.end(), control) != disabled_.end();
}

void CoveredControls::cover(HWND control, HWND panel) {
    // A control that someone else disabled is left as it is.
    if (!IsWindowEnabled(control)) return;
    // The focus moves before the control is disabled: a disabled window loses the focus to
    // nothing, and then the keys would reach the window only as system keys.
    if (holdsFocus(control) && panel) {
        focusOwner_ = control;
        focusHolder_ = panel;
        SetFocus(panel);
    }
    EnableWindow(control, FALSE);
    disabled_.push_back(control);
}

void CoveredControls::uncover(HWND control, HWND mainWindow) {
    std::erase(disabled_, control);
    if (!IsWindow(control)) return;
    EnableWindow(control, TRUE);
    if (control != focusOwner_) return;
    // The focus comes back unless the user has put it somewhere else meanwhile.
    const HWND focus = GetFocus();
    if (focus == focusHolder_ || focus == mainWindow ||
        (!focus && GetActiveWindow() == mainWindow))
        SetFocus(control);
    focusOwner_ = focusHolder_ = nullptr;
}

} // namespace moyuan::win32
