// The notice balloon's finished pixels: its body over a soft shadow, the whole laid over what
// the screen shows beneath it. Platform-neutral.
//
// Pixels are 32-bit words as a 32-bit DIB holds them: blue in the low byte, then green, red
// and alpha.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/portable/balloon_layout.h"

namespace moyuan {

inline constexpr std::uint8_t kBalloonOpacity = 230; // of 255: the whole balloon, 10 % see-through
inline constexpr int kBalloonShadowPercent = 60;      // the shadow's darkness at its core

// What the balloon is drawn with besides the painted body.
struct BalloonInk {
    std::uint32_t border = 0;                  // the colour of the shape's outermost pixels
    std::uint8_t opacity = kBalloonOpacity;    // of 255, body and shadow alike
    int shadowPercent = kBalloonShadowPercent; // the shadow's alpha where the blur sees only it
};

// The balloon's finished pixels, `shape.width` x `shape.height`, row by row from the top.
// `painted` holds the body's background and text (only their colours count), `beneath` what
// the screen shows under the window. The shape's edge is drawn in the border colour; the
// shadow is the shape moved by the measures' offset and box-blurred by their reach, and lies
// only where the shape does not. A pixel the balloon touches at all comes out opaque with the
// colour it blends to over `beneath`; any other comes out 0, fully transparent, so the
// window's shape is the balloon's. `out` may be `painted` itself.
void composeBalloon(const BalloonShape& shape, const BalloonMeasures& measures,
                    const BalloonInk& ink, std::span<const std::uint32_t> painted,
                    std::span<const std::uint32_t> beneath, std::span<std::uint32_t> out);

// The same balloon for a system that lays it over the screen itself: each pixel its colour
// and alpha, the colour premultiplied by the alpha (as UpdateLayeredWindow takes per-pixel
// alpha), with nothing read of what lies beneath. Laid over any `beneath`, it gives what
// composeBalloon gives over it.
void composeBalloonTranslucent(const BalloonShape& shape, const BalloonMeasures& measures,
                               const BalloonInk& ink, std::span<const std::uint32_t> painted,
                               std::span<std::uint32_t> out);

} // namespace moyuan
