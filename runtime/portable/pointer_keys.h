// The pointer moved by the keyboard on a drawing surface: an arrow key moves it one pixel, with
// Shift ten, and never off the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

namespace moyuan {

enum class ArrowKey { Left, Right, Up, Down };

struct PointerPosition {
    int x = 0, y = 0;
    friend bool operator==(const PointerPosition&, const PointerPosition&) = default;
};

inline constexpr int kArrowStep = 1;
inline constexpr int kShiftArrowStep = 10;

// The screen pixel nearest to `at` on a screen of that size (its last pixel is at width - 1,
// height - 1): where a pointer beyond the screen's edge (on another monitor, say) counts.
constexpr PointerPosition clampedToScreen(PointerPosition at, int screenWidth, int screenHeight) {
    const auto clamp = [](int v, int last) { return v > last ? last : (v < 0 ? 0 : v); };
    return {clamp(at.x, screenWidth - 1), clamp(at.y, screenHeight - 1)};
}

// Where the pointer at `at` goes for the key, on a screen of that size: never off it.
constexpr PointerPosition pointerMovedBy(PointerPosition at, ArrowKey key, bool shift, int screenWidth,
                                         int screenHeight) {
    const int step = shift ? kShiftArrowStep : kArrowStep;
    switch (key) {
    case ArrowKey::Left: at.x -= step; break;
    case ArrowKey::Right: at.x += step; break;
    case ArrowKey::Up: at.y -= step; break;
    case ArrowKey::Down: at.y += step; break;
    }
    return clampedToScreen(at, screenWidth, screenHeight);
}

// Where the arrows have put the pointer. The system reports each move of the pointer as a
// pointer move, but may report one late, after the next key has moved the pointer on, and
// more than once, and then says for a moment that the pointer is back there.
// Wine: it does both (the report of its X server comes back in its own time, after its own);
// Windows reports a SetCursorPos once, in order, and then this only ever sees the last place. A report of one of the
// arrows' places shortly after the last arrow is such a late report, no move of the user's;
// any other report is, and from then on the arrows go on from where the mouse put it. Every
// place of a burst of presses (each within that time of the one before) is remembered, however
// fast and long it is: the reports of a burst's first places can arrive after its last ones,
// the later the busier the machine. A pause longer than that forgets the places before it.
class KeyboardPointer {
public:
    // How long after an arrow a report of one of its places counts as late, in milliseconds.
    static constexpr std::uint32_t kLateMs = 300;

    // Whether the arrows have moved the pointer since the mouse last did (or since forget()).
    bool active() const { return !placed_.empty(); }
    // A new start: the drag is over, and the next arrow goes from where the system says.
    void forget() { placed_.clear(); }

    // Where the next arrow starts from, given where the system says the pointer is.
    PointerPosition where(PointerPosition systemSays) const {
        return placed_.empty() ? systemSays : placed_.back().at;
    }

    // The arrows moved the pointer from `from` (where where() said it was) to `to`, at the
    // time `nowMs` (a millisecond clock that may wrap around).
    void placed(PointerPosition from, PointerPosition to, std::uint32_t nowMs) {
        // After a pause, no late report of the places before it can come any more.
        if (!placed_.empty() && nowMs - placed_.back().ms > kLateMs) placed_.erase(placed_.begin(), placed_.end() - 1);
        // The place it leaves now is one a late report may still name from now on.
        if (placed_.empty()) placed_.push_back({from, nowMs});
        else placed_.back().ms = nowMs;
        placed_.push_back({to, nowMs});
        if (placed_.size() > kRemembered) placed_.pop_front();
    }

    // The system reports the pointer at `at` at the time `nowMs`: whether that is a move to
    // pass on (false: a late report of an earlier place of the arrows, which it has left).
    bool reported(PointerPosition at, std::uint32_t nowMs) {
        if (placed_.empty() || at == placed_.back().at) return true;
        const bool soonAfter = nowMs - placed_.back().ms <= kLateMs;
        const auto earlier = [&](const Placed& p) { return p.at == at; };
        if (soonAfter && std::find_if(placed_.begin(), placed_.end(), earlier) != placed_.end()) return false;
        placed_.clear(); // the mouse moved it
        return true;
    }

private:
    // A bound on what a burst remembers: minutes of a held key.
    static constexpr std::size_t kRemembered = 4096;
    struct Placed {
        PointerPosition at;
        std::uint32_t ms; // when the arrows put it there
    };
    // Where the arrows started and the places they put the pointer since the mouse last moved
    // it, the last last, as far back as a late report can reach.
    std::deque<Placed> placed_;
};

} // namespace moyuan
