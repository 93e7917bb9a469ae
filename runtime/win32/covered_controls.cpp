#include "runtime/win32/covered_controls.h"

#include <algorithm>

#include "runtime/control_cover.h"
#include "runtime/win32/main_window.h"
#include "runtime/win32/window_geometry.h"

namespace moyuan::win32 {

namespace {

bool holdsFocus(HWND control) {
    const HWND focus = GetFocus();
    return focus && (focus == control || IsChild(control, focus));
}

} // namespace

void CoveredControls::update(const MainWindow& window) {
    const HWND main = window.hwnd();
    if (!main) return;

    // The controls as they lie now, in stacking order, the topmost first.
    std::vector<StackedControl> stacked;
    std::vector<HWND> handles;
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const Control* control = window.findControl(child);
        if (!control) continue;
        stacked.push_back({control->id(), control->kind(), ownVisibleFlag(child), outerBounds(child)});
        handles.push_back(child);
    }
    const auto handleOf = [&](ControlId id) -> HWND {
        for (std::size_t i = 0; i < stacked.size(); ++i)
            if (stacked[i].id == id) return handles[i];
        return nullptr;
    };

    const std::vector<CoveredControl> covered = controlsUnderPanels(stacked);
    // Uncovered first, so that a focus handed back lands on a control that is enabled.
    for (const HWND control : std::vector<HWND>(disabled_)) {
        const bool stillCovered = std::any_of(covered.begin(), covered.end(), [&](const CoveredControl& c) {
            return handleOf(c.control) == control;
        });
        if (!stillCovered) uncover(control, main);
    }
    for (const CoveredControl& c : covered) {
        const HWND control = handleOf(c.control);
        if (control && !covers(control)) cover(control, handleOf(c.panel));
    }
}

void CoveredControls::updateAfterMove(const MainWindow& window, HWND moved) {
    const Control* control = window.findControl(moved);
    if (!window.hwnd() || !control || ownVisibleFlag(moved)) {
        update(window);
        return;
    }
    // The panels above it, the topmost first, then the control itself.
    std::vector<StackedControl> stacked;
    std::vector<HWND> handles;
    for (HWND above = GetWindow(moved, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
        const Control* other = window.findControl(above);
        if (!other || other->kind() != ControlKind::DrawPanel) continue;
        stacked.insert(stacked.begin(), {other->id(), other->kind(), ownVisibleFlag(above), outerBounds(above)});
        handles.insert(handles.begin(), above);
    }
    stacked.push_back({control->id(), control->kind(), false, outerBounds(moved)});
    const std::vector<CoveredControl> covered = controlsUnderPanels(stacked);
    const auto entry = std::find_if(covered.begin(), covered.end(),
                                    [&](const CoveredControl& c) { return c.control == control->id(); });
    if (entry == covered.end()) {
        if (covers(moved)) uncover(moved, window.hwnd());
        return;
    }
    if (covers(moved)) return;
    for (std::size_t i = 0; i < stacked.size(); ++i)
        if (stacked[i].id == entry->panel) cover(moved, handles[i]);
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
