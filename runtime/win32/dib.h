// A 32-bit top-down DIB section made from a decoded picture, ready to be blitted.
#pragma once

#include <windows.h>

#include "pictures/picture_decode.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

struct Dib {
    UniqueBitmap bitmap;
    int width = 0;
    int height = 0;
    std::uint8_t* bits = nullptr; // the section's pixels, rows from the top, 4 x width bytes each
    explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// The header of a 32-bit top-down DIB of that size: rows from the top, four bytes a pixel
// (blue, green, red, unused), no colour table.
inline BITMAPINFO topDownInfo32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Copies the image's colours into a new DIB section; alpha is ignored (blend first).
Dib makeDib(const Image& image);

// The same into the DIB section that dib holds already when it has the image's size (a
// control that shows one picture after another keeps one bitmap), else into a new one.
void refillDib(Dib& dib, const Image& image);

} // namespace moyuan::win32
