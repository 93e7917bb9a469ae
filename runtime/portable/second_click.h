// The second click of a double-click that lands on another window than its first: the first
// click on a button can put a drawing panel over the whole screen (the frozen screen), and the
// habit of double-clicking must not have the second click act there as a click of its own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace moyuan {

// What the system counts as a double-click: the second press within this time of the first
// and within a rectangle of this size centred on it.
struct DoubleClickLimits {
    std::uint32_t timeMs = 500;
    int width = 4, height = 4;
};

class SecondClickFilter {
public:
    // A left press at the screen point (x, y) at the time `ms` (a millisecond clock that may
    // wrap around) on the window `window`, which `guarded` says is one that the second click
    // of a double-click begun elsewhere must not reach. Whether the press is to be dropped,
    // its release with it.
    bool dropPress(std::uintptr_t window, bool guarded, std::uint32_t ms, int x, int y,
                   const DoubleClickLimits& limits) {
        const bool second = guarded && last_ && last_->window != window && ms - last_->ms <= limits.timeMs &&
                            std::abs(x - last_->x) <= limits.width / 2 && std::abs(y - last_->y) <= limits.height / 2;
        // A press after a dropped one starts a new count, as a third click would.
        if (second) last_.reset();
        else last_ = Press{window, ms, x, y};
        dropRelease_ = second ? window : 0;
        return second;
    }

    // A left release on `window`: whether it belongs to a dropped press.
    bool dropRelease(std::uintptr_t window) {
        if (dropRelease_ == 0 || dropRelease_ != window) return false;
        dropRelease_ = 0;
        return true;
    }

private:
    struct Press {
        std::uintptr_t window;
        std::uint32_t ms;
        int x, y;
    };
    std::optional<Press> last_;
    std::uintptr_t dropRelease_ = 0;
};

} // namespace moyuan
