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
