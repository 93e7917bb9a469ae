// Keeps the controls that lie wholly under a visible drawing panel out of the user's reach.
// Such a control is disabled, so that no click, key or tab stop reaches it; if it held the
// keyboard focus, the focus moves to the panel over it. Once the control is uncovered it is
// enabled again, and it gets the focus back if the focus is still where it was put.
#pragma once

#include <windows.h>

#include <vector>

namespace moyuan::win32 {

class MainWindow;

class CoveredControls {
public:
    // Looks at the window's controls again; called after a control was shown or hidden.
    void update(const MainWindow& window);
    // The same after the control moved or was resized. A control that is not shown covers
    // nothing wherever it lies: then only the panels above it are looked at, for whether it
    // is covered itself (the hidden marker moves four times on every move of a drag, and each
    // look at a window's neighbour asks the window manager).
    void updateAfterMove(const MainWindow& window, HWND moved);
    // Whether this keeps the control out of reach now.
    bool covers(HWND control) const;
    // Whether this keeps any control out of reach now.
    bool coversAny() const { return !disabled_.empty(); }

private:
    struct Stack;
    // Covers and uncovers as the controls of the stack lie now: all of them, or only `only`.
    void apply(const Stack& stack, HWND mainWindow, HWND only);
    void cover(HWND control, HWND panel);
    void uncover(HWND control, HWND mainWindow);

    std::vector<HWND> disabled_; // the controls this disabled
    HWND focusOwner_ = nullptr;  // the control whose focus was moved away
    HWND focusHolder_ = nullptr; // the panel the focus was moved to
};

} // namespace moyuan::win32
