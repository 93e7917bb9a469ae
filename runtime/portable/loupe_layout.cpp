#include "runtime/portable/loupe_layout.h"

#include <algorithm>

namespace moyuan {

LoupeMeasures loupeMeasuresAt(int dpi) {
    LoupeMeasures m;
    m.block = std::max(kLoupeBlock, scaleForDpi(kLoupeBlock, dpi));
    m.gap = scaleForDpi(kLoupeGap, dpi);
    m.padding = scaleForDpi(kLoupePadding, dpi);
    return m;
}

ScreenRect placeLoupe(ScreenPoint pointer, PixelSize screen, const LoupeMeasures& m, int lineHeight) {
    const int width = m.squareSide();
    const int height = m.squareSide() + kLoupeReadoutLines * lineHeight + 2 * m.padding;
    // Right of the pointer unless the screen ends first; then left of it. The same below.
    const auto along = [&](int at, int size, int extent) {
        if (at + m.gap + size <= extent) return at + m.gap;
        if (at - m.gap - size >= 0) return at - m.gap - size;
        // Neither side has room: as far from the pointer as the screen allows.
        return at < extent / 2 ? std::max(0, extent - size) : 0;
    };
    const int left = along(pointer.x, width, screen.width);
    const int top = along(pointer.y, height, screen.height);
    return {left, top, left + width, top + height};
}

bool onOutline(const ScreenRect& outline, ScreenPoint p) {
    if (outline.width() <= 0 || outline.height() <= 0) return false;
    const int right = outline.right - 1, bottom = outline.bottom - 1;
    const bool acrossRows = p.y >= outline.top && p.y <= bottom;
    const bool acrossColumns = p.x >= outline.left && p.x <= right;
    return ((p.x == outline.left || p.x == right) && acrossRows) || ((p.y == outline.top || p.y == bottom) && acrossColumns);
}

void renderLoupeSquare(std::span<std::uint32_t> pixels, int stride, const LoupeMeasures& m, ScreenPoint pointer,
                       const std::function<std::uint32_t(ScreenPoint)>& colourAt) {
    const int side = m.squareSide();
    const auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<std::size_t>(y) * stride + x]; };
    for (int row = 0; row < kLoupePixelsAcross; ++row)
        for (int column = 0; column < kLoupePixelsAcross; ++column) {
            const std::uint32_t colour = colourAt(loupePixel(pointer, column, row));
            const int left = column * m.block, top = row * m.block;
            for (int y = 0; y < m.block; ++y)
                for (int x = 0; x < m.block; ++x) at(left + x, top + y) = (x == 0 || y == 0) ? kLoupeGrid : colour;
        }
    for (int i = 0; i < side; ++i) at(side - 1, i) = at(i, side - 1) = kLoupeGrid;
    // The frame lies on the grid lines around the middle block and one pixel inside them.
    const int from = (kLoupePixelsAcross / 2) * m.block, to = from + m.block;
    for (int i = from; i <= to; ++i) {
        at(i, from) = at(i, to) = at(from, i) = at(to, i) = kLoupeFrameLight;
        if (i > from && i < to)
            at(i, from + 1) = at(i, to - 1) = at(from + 1, i) = at(to - 1, i) = kLoupeFrame;
    }
}

std::wstring loupePlaceText(ScreenPoint pointer) {
    return std::to_wstring(pointer.x) + L", " + std::to_wstring(pointer.y);
}

std::wstring loupeSizeText(PixelSize picture) {
    return std::to_wstring(picture.width) + L" \u00D7 " + std::to_wstring(picture.height);
}

std::wstring loupeColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"#";
    for (const std::uint8_t channel : {red, green, blue}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0xF];
    }
    return text;
}

} // namespace moyuan
