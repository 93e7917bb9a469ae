// Where the parts of the notice balloon go: a rounded body around the text and a tail whose
// tip points at a pixel of the screen, with room for the shadow. Platform-neutral.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/portable/display_scale.h"

namespace moyuan {

// A pixel on the screen.
struct ScreenPoint {
    int x = 0, y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A width and a height in pixels.
struct PixelSize {
    int width = 0, height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A rectangle of screen pixels. It leaves out its right column and bottom row, as Win32
// rectangles do, so that right - left is its width.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The balloon's measures, in pixels at 96 dpi (balloonMeasuresAt scales them).
inline constexpr int kBalloonMargin = 12;     // between the text and the body's edge
inline constexpr int kBalloonCorner = 16;     // the corners' circle is this wide and high
inline constexpr int kBalloonTailBase = 12;   // the tail's width where it meets the body
inline constexpr int kBalloonTailLength = 16; // from the body's edge row to the tip
inline constexpr int kBalloonTailInset = 16;  // from the body's end column to the tip
inline constexpr int kBalloonShadowDx = 5;    // the shadow lies this far right...
inline constexpr int kBalloonShadowDy = 3;    // ...and this far down
inline constexpr int kBalloonShadowBlur = 7;  // box blur, this many pixels square
// The tail sits on the flat part of the edge even under the shortest text.
inline constexpr int kBalloonMinWidth = 2 * kBalloonTailInset + kBalloonTailBase;

// The measures above at a display scale.
struct BalloonMeasures {
    int margin = kBalloonMargin, corner = kBalloonCorner;
    int tailBase = kBalloonTailBase, tailLength = kBalloonTailLength, tailInset = kBalloonTailInset;
    int shadowDx = kBalloonShadowDx, shadowDy = kBalloonShadowDy;
    int blurReach = kBalloonShadowBlur / 2; // the blur is this many pixels on each side of one

    int blur() const { return 2 * blurReach + 1; }
    int minWidth() const { return 2 * tailInset + tailBase; }
};
BalloonMeasures balloonMeasuresAt(int dpi);

// Where the parts of a balloon go, in screen coordinates.
//
// The tail is a right-angled triangle. Its upright side runs straight from the tip to the
// body, 16 columns in from the body's end; its base lies on the body's edge row and reaches
// 12 pixels from there toward the body's middle. So with the body above the point and the
// tail at its left end, the tail's corners are the tip (x, y), (x, y - 16) and
// (x + 12, y - 16), where x = body.left + 16 and y - 16 = body.bottom - 1, the body's last
// row: the tail fills the 16 rows under the body, 12 pixels wide next to it, 1 at the tip.
// The other placements are mirror images of this one.
struct BalloonLayout {
    BalloonMeasures measures; // the scale the balloon is laid out for
    ScreenRect body;          // the rounded rectangle, border included
    ScreenPoint tail[3];      // the tip; the base corner on the upright side; the other base corner
    ScreenRect window;        // body, tail and shadow: the balloon window's place
    bool below = false;       // the body lies below the point, the tail on its top edge
    bool tailRight = false;   // the tail sits at the body's right end
};

// Places a balloon around text of that extent so that its tip is the pixel `tip`. The body
// goes above the point with the tail at its left end; it moves below the point when above it
// would leave the screen at the top, and the tail moves to the right end when the body would
// leave the screen on the right. Its measures are those of `dpi`.
BalloonLayout layoutBalloon(PixelSize textExtent, ScreenPoint tip, PixelSize screen,
                            int dpi = kBaseDpi);

// Whether the pixel (x, y), in screen coordinates, belongs to the body or the tail.
bool balloonCovers(const BalloonLayout& layout, int x, int y);

// Which pixels of the balloon's window the body and the tail cover: the shape its shadow
// is cast from. Counted from the window's top-left.
struct BalloonShape {
    int width = 0, height = 0;
    std::vector<std::uint8_t> covered; // row by row, 1 where covered

    // False outside the window.
    bool covers(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               covered[static_cast<std::size_t>(y) * width + x] != 0;
    }
};
BalloonShape balloonShape(const BalloonLayout& layout);

} // namespace moyuan
