#include "runtime/portable/control_cover.h"

namespace moyuan {

namespace {

bool hasArea(const Bounds& b) { return b.width > 0 && b.height > 0; }

} // namespace

std::vector<CoveredControl> controlsUnderPanels(std::span<const StackedControl> topmostFirst) {
    std::vector<CoveredControl> covered;
    for (std::size_t i = 0; i < topmostFirst.size(); ++i) {
        const StackedControl& control = topmostFirst[i];
        if (!hasArea(control.place)) continue;
        for (std::size_t above = 0; above < i; ++above) {
            const StackedControl& panel = topmostFirst[above];
            if (panel.kind != ControlKind::DrawPanel || !panel.visible || !hasArea(panel.place))
                continue;
            if (holds(panel.place, control.place)) {
                covered.push_back({control.id, panel.id});
                break;
            }
        }
    }
    return covered;
}

} // namespace moyuan
