// The GDI read-back: copy an area of a device context into a compatible bitmap, then let
// GetDIBits convert that bitmap to 24-bit rows written straight into the final picture.
#include "runtime/win32/gdi_snapshot.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "pictures/picture_bytes.h"
#include "runtime/win32/failure_trace.h"
#include "runtime/win32/primary_screen.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::gdi {

namespace {

using win32::PaletteSelection;
using win32::Selection;
using win32::UniqueBitmap;
using win32::UniqueMemoryDc;
using win32::UniquePalette;
using win32::WindowDc;

// A LOGPALETTE with room for the 255 system palette entries the read uses.
constexpr WORD kPaletteEntries = 255;
struct SystemPalette {
    WORD version = 0x300;
    WORD count = kPaletteEntries;
    PALETTEENTRY entries[kPaletteEntries]{};
};
static_assert(offsetof(SystemPalette, entries) == offsetof(LOGPALETTE, palPalEntry));

// On a palette display the bitmap's indices only mean something through the colours the
// screen shows now, so the read goes through a copy of the system palette.
std::optional<UniquePalette> systemPaletteCopy(HDC screen) {
    SystemPalette logical;
    if (GetSystemPaletteEntries(screen, 0, kPaletteEntries, logical.entries) == 0) return {};
    UniquePalette palette(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical)));
    if (!palette) return {};
    return palette;
}

// Reads a bitmap in the display's own format back as a new picture: the screen DC converts
// it to 24 bits, on a palette display through the colours the screen shows now. Every
// object made here is released on every path.
PictureBytes readBack(HDC screen, HBITMAP bitmap, int width, int height,
                      std::shared_ptr<PictureMemory> memory) {
    // A picture too large for the memory left is the empty picture, not the end of the program.
    PictureBytes picture = makePictureBytes(width, height, std::move(memory));
    if (picture.empty()) return {};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: bottom row first, as the picture stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    // Declared before the selection, so the palette is put back before it is deleted.
    std::optional<UniquePalette> palette;
    std::optional<PaletteSelection> paletteSelected;
    if (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) {
        palette = systemPaletteCopy(screen);
        if (!palette) return {};
        paletteSelected.emplace(screen, palette->get());
        if (!paletteSelected->ok() || RealizePalette(screen) == GDI_ERROR) return {};
    }

    const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height),
                                pictureRows(picture).data(), &info, DIB_RGB_COLORS);
    if (lines != height) {
        win32::traceFailure(L"GetDIBits");
        return {};
    }
    return picture;
}

// Makes a bitmap in the display's own format, lets `draw` draw into it and reads it back.
PictureBytes drawAndReadBack(HDC screen, int width, int height, const std::function<bool(HDC)>& draw,
                             std::shared_ptr<PictureMemory> memory) {
    if (!screen || !snapshotSizeFits(width, height)) return {};
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    if (!dc) return {};
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
    if (!bitmap) {
        win32::traceFailure(L"CreateCompatibleBitmap");
        return {};
    }
    {
        const Selection selected(dc.get(), bitmap.get());
        if (!selected.ok() || !draw(dc.get())) return {};
    } // GetDIBits wants the bitmap out of every DC.
    return readBack(screen, bitmap.get(), width, height, std::move(memory));
}

// Copies the width x height area at (x, y) of the source into a new picture.
PictureBytes readArea(HDC screen, HDC source, int x, int y, int width, int height) {
    if (!source) return {};
    return drawAndReadBack(screen, width, height, [&](HDC dc) {
        // Plain SRCCOPY: no CAPTUREBLT, and the pointer is never part of a BitBlt.
        return BitBlt(dc, 0, 0, width, height, source, x, y, SRCCOPY) != FALSE;
    }, nullptr);
}

} // namespace

bool snapshotSizeFits(int width, int height) {
    // The size is computed in 64 bits: even INT_MAX x INT_MAX cannot overflow.
    return width > 0 && height > 0 && pictureBytesSize(width, height) <= kMaxSnapshotBytes;
}

PictureBytes snapshotScreen() {
    const win32::ScreenSize size = win32::primaryScreenSize();
    if (!snapshotSizeFits(size.width, size.height)) return {};
    const WindowDc screen = WindowDc::screen();
    return readArea(screen.get(), screen.get(), 0, 0, size.width, size.height);
}

PictureBytes snapshotWindowArea(HWND window) {
    if (window == nullptr) return snapshotScreen();
    if (!IsWindow(window)) return {};
    RECT outer{};
    if (!GetWindowRect(window, &outer)) return {};
    const long long width = static_cast<long long>(outer.right) - outer.left;
    const long long height = static_cast<long long>(outer.bottom) - outer.top;
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return {};
    if (!snapshotSizeFits(static_cast<int>(width), static_cast<int>(height))) return {};

    const WindowDc screen = WindowDc::screen();
    if (IsWindowVisible(window)) {
        const WindowDc own = WindowDc::whole(window);
        return readArea(screen.get(), own.get(), 0, 0, static_cast<int>(width),
                        static_cast<int>(height));
    }
    // A window that is not visible (itself or through an ancestor) displays nothing, and
    // its own DC is no reliable view of what lies beneath it: on Windows that DC is clipped
    // away or shows the window's own surface, while Wine happens to hand out the parent's
    // pixels for a hidden child but black for a hidden top-level window. What the screen
    // shows at the window's rectangle is the same everywhere, so that is what is read.
    return readArea(screen.get(), screen.get(), outer.left, outer.top, static_cast<int>(width),
                    static_cast<int>(height));
}

PictureBytes drawnAsDisplayed(int width, int height, const std::function<bool(HDC)>& draw,
                              std::shared_ptr<PictureMemory> memory) {
    const WindowDc screen = WindowDc::screen();
    return drawAndReadBack(screen.get(), width, height, draw, std::move(memory));
}

} // namespace moyuan::gdi
