#include "runtime/win32/dib.h"

#include "pictures/pixel_packing.h"
#include "runtime/win32/failure_trace.h"

namespace moyuan::win32 {

namespace {

void copyColours(const Image& image, std::uint8_t* out) {
    rgbaToBgr0(image.rgba.data(), out, static_cast<std::size_t>(image.width) * image.height);
}

} // namespace

Dib makeDib(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    BITMAPINFO bi = topDownInfo32(image.width, image.height);
    void* bits = nullptr;
    Dib dib;
    dib.bitmap.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib.bitmap || !bits) {
        traceFailure(L"CreateDIBSection");
        return {};
    }
    dib.bits = static_cast<std::uint8_t*>(bits);
    copyColours(image, dib.bits);
    GdiFlush();
    dib.width = image.width;
    dib.height = image.height;
    return dib;
}

void refillDib(Dib& dib, const Image& image) {
    if (!dib || dib.width != image.width || dib.height != image.height || !dib.bits) {
        dib = {};
        dib = makeDib(image);
        return;
    }
    // Whatever GDI still has queued on the bitmap is done before its pixels change.
    GdiFlush();
    copyColours(image, dib.bits);
}

} // namespace moyuan::win32
