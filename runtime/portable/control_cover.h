// Controls out of the user's reach: a control that lies wholly under a visible drawing panel
// higher in the stacking order cannot be seen, so no click may reach it and it may not hold
// the keyboard focus. Both form runtimes decide it here.
#pragma once

#include <span>
#include <vector>

#include "runtime/form_definition.h"

namespace moyuan {

// A control as it lies in its window: place and size in the window's client area.
struct StackedControl {
    ControlId id = 0;
    ControlKind kind = ControlKind::Button;
    bool visible = true;
    Bounds place;
};

struct CoveredControl {
    ControlId control = 0;
    ControlId panel = 0; // the topmost visible drawing panel that holds all of it
    friend bool operator==(const CoveredControl&, const CoveredControl&) = default;
};

// The controls of `topmostFirst` (one window's controls in stacking order, the topmost
// first) that lie wholly under a visible drawing panel above them, in the same order. A
// control or a panel without area covers nothing and is covered by nothing.
std::vector<CoveredControl> controlsUnderPanels(std::span<const StackedControl> topmostFirst);

} // namespace moyuan
