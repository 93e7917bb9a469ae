// The loupe beside the cross on the frozen screen: a square of the screen's pixels around the
// pointer, each drawn as a block, with a grid and the pixel under the cross framed, and under
// it a readout of where the pointer is (or how large a picture a release takes) and the colour
// under the cross. Where it goes and what it says are worked out here. Platform-neutral.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "runtime/portable/balloon_layout.h"

namespace moyuan {

// The loupe's measures at 96 dpi.
inline constexpr int kLoupePixelsAcross = 15; // screen pixels across the square, an odd number
inline constexpr int kLoupeBlock = 8;         // a pixel's block, grid line included
inline constexpr int kLoupeGap = 20;          // between the pointer and the loupe
inline constexpr int kLoupeReadoutLines = 2;
inline constexpr int kLoupePadding = 4;       // around the readout's text

struct LoupeMeasures {
    int block = kLoupeBlock;
    int gap = kLoupeGap;
    int padding = kLoupePadding;

    // The square of blocks, with a grid line closing its right and bottom edges.
    int squareSide() const { return kLoupePixelsAcross * block + 1; }
};
LoupeMeasures loupeMeasuresAt(int dpi);

// The loupe's window for a pointer at `pointer` on a screen of `screen`, with room below the
// square for the readout's lines of `lineHeight` pixels: below and to the right of the pointer
// by the gap, or, where that would leave the screen, on the other side of it; whole on the
// screen, and never under the pointer.
ScreenRect placeLoupe(ScreenPoint pointer, PixelSize screen, const LoupeMeasures& m, int lineHeight);

// The screen pixel that the block (column, row) of the square shows, the pointer's pixel in the
// middle one.
inline ScreenPoint loupePixel(ScreenPoint pointer, int column, int row) {
    constexpr int half = kLoupePixelsAcross / 2;
    return {pointer.x - half + column, pointer.y - half + row};
}

// Whether a one-pixel outline drawn as GDI's Rectangle draws `outline` (right and bottom edges
// left out) passes through the pixel.
bool onOutline(const ScreenRect& outline, ScreenPoint pixel);

// Colours as a 32-bit DIB holds them: blue in the low byte, then green and red.
inline constexpr std::uint32_t kLoupeGrid = 0x808080;  // the lines between the blocks
inline constexpr std::uint32_t kLoupeFrame = 0x000000; // around the pointer's block, inside
inline constexpr std::uint32_t kLoupeFrameLight = 0xFFFFFF; // and outside that

// The square, drawn into the top-left of `pixels`, rows from the top, `stride` pixels apart
// (at least m.squareSide()). Each block has the colour `colourAt` gives its screen pixel, the
// grid line at its left and top; the pointer's block is framed dark inside a light frame, over
// the grid lines around it.
void renderLoupeSquare(std::span<std::uint32_t> pixels, int stride, const LoupeMeasures& m, ScreenPoint pointer,
                       const std::function<std::uint32_t(ScreenPoint)>& colourAt);

// The readout's first line: the pointer's place ("x, y") before a drag, and during one the size
// of the picture a release takes now ("198 × 98").
std::wstring loupePlaceText(ScreenPoint pointer);
std::wstring loupeSizeText(PixelSize picture);
// The second line: a colour as "#RRGGBB".
std::wstring loupeColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

} // namespace moyuan
