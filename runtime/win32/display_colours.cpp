#include "runtime/win32/display_colours.h"

#include <cstdint>

#include "pictures/picture_bytes.h"
#include "runtime/win32/dib.h"
#include "runtime/win32/gdi_snapshot.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {

constexpr int kValues = 256;
// A ramp of blue, of green and of red, and one row that mixes them, each value against others.
constexpr int kRows = 4;

std::uint8_t mixedGreen(int i) { return static_cast<std::uint8_t>(255 - i); }
std::uint8_t mixedRed(int i) { return static_cast<std::uint8_t>(i * 7); }

// The 32-bit pixel (blue in the low byte) of the calibration picture at (x, row).
std::uint32_t rampPixel(int x, int row) {
    const auto v = static_cast<std::uint32_t>(x);
    switch (row) {
    case 0: return v;
    case 1: return v << 8;
    case 2: return v << 16;
    default: return v | std::uint32_t{mixedGreen(x)} << 8 | std::uint32_t{mixedRed(x)} << 16;
    }
}

} // namespace

std::optional<ChannelMaps> displayChannelMaps() {
    {
        const WindowDc screen = WindowDc::screen();
        if (!screen || (GetDeviceCaps(screen.get(), RASTERCAPS) & RC_PALETTE) ||
            GetDeviceCaps(screen.get(), BITSPIXEL) >= 24)
            return std::nullopt;
    }
    // Drawn the way the capture surface paints the screen: from a 32-bit bitmap, by BitBlt.
    BITMAPINFO info = topDownInfo32(kValues, kRows);
    void* bits = nullptr;
    const UniqueBitmap ramps(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!ramps || !bits) return std::nullopt;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int row = 0; row < kRows; ++row)
        for (int x = 0; x < kValues; ++x) pixels[row * kValues + x] = rampPixel(x, row);
    GdiFlush();
    const PictureBytes shown = gdi::drawnAsDisplayed(kValues, kRows, [&](HDC dc) {
        const UniqueMemoryDc source(CreateCompatibleDC(dc));
        if (!source) return false;
        const Selection selected(source.get(), ramps.get());
        return selected.ok() && BitBlt(dc, 0, 0, kValues, kRows, source.get(), 0, 0, SRCCOPY) != FALSE;
    });
    if (shown.size() != pictureBytesSize(kValues, kRows)) return std::nullopt;

    // Rows are stored bottom-up, three bytes a pixel in blue, green, red.
    const std::uint8_t* rows = shown.data() + kBmpPixelOffset;
    const auto at = [&](int x, int row) { return rows + bmpStride(kValues) * (kRows - 1 - row) + x * 3; };
    ChannelMaps maps;
    for (int x = 0; x < kValues; ++x) {
        maps.blue[x] = at(x, 0)[0];
        maps.green[x] = at(x, 1)[1];
        maps.red[x] = at(x, 2)[2];
    }
    // Each channel goes its own way: a ramp's other channels show what 0 shows, and the mixed
    // row shows each channel as its own map says.
    for (int x = 0; x < kValues; ++x) {
        const std::uint8_t* b = at(x, 0);
        const std::uint8_t* g = at(x, 1);
        const std::uint8_t* r = at(x, 2);
        const std::uint8_t* mixed = at(x, 3);
        if (b[1] != maps.green[0] || b[2] != maps.red[0] || g[0] != maps.blue[0] || g[2] != maps.red[0] ||
            r[0] != maps.blue[0] || r[1] != maps.green[0] || mixed[0] != maps.blue[x] ||
            mixed[1] != maps.green[mixedGreen(x)] || mixed[2] != maps.red[mixedRed(x)])
            return std::nullopt;
    }
    return maps;
}

} // namespace moyuan::win32
