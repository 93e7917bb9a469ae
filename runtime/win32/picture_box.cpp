#include "runtime/win32/picture_box.h"

namespace moyuan::win32 {

namespace {
constexpr wchar_t kClassName[] = L"MoyuanPictureBox";
}

PictureBox::PictureBox(const ControlSpec& spec, HWND parent)
    : Control(spec), background_(spec.background.value_or(Rgb{0, 0, 0})) {
    createChild(kClassName, spec, parent);
    if (!spec.picture.empty()) setPicture(spec.picture);
}

void PictureBox::setPicture(std::span<const std::uint8_t> bytes) {
    if (hwnd() && IsWindowVisible(hwnd())) {
        makeBitmap(bytes);
        InvalidateRect(hwnd(), nullptr, FALSE);
        UpdateWindow(hwnd());
        return;
    }
    // What nobody sees waits: the copy goes into the block of the one before (of the same
    // size on every move of a drag), and the paint that shows it makes its bitmap.
    waiting_.assign(bytes.begin(), bytes.end());
    pictureWaits_ = true;
    // A box that is not shown is painted whole when it comes to be shown.
    if (hwnd()) InvalidateRect(hwnd(), nullptr, FALSE);
}

void PictureBox::makeBitmap(std::span<const std::uint8_t> bytes) {
    // A picture larger than the box is kept at the box's size, averaged down from the
    // bytes in one pass: a screen-sized picture never becomes a screen-sized bitmap. The box
    // keeps its bitmap for the next picture of the same size.
    RECT client{0, 0, spec().place.width, spec().place.height};
    if (hwnd()) GetClientRect(hwnd(), &client);
    // A bitmap larger than the box (a picture kept whole) goes before the next is decoded.
    if (picture_.width > client.right || picture_.height > client.bottom) picture_ = {};
    if (auto image = decodePictureWithin(bytes, client.right, client.bottom, background_.r,
                                         background_.g, background_.b, [this] { return halftoneDisplay(); }))
        refillDib(picture_, *image);
    else
        picture_ = {};
    ++bitmapsMade_;
    // Bytes that waited are of no more use; a screen-sized block is not kept for nothing.
    pictureWaits_ = false;
    std::vector<std::uint8_t>().swap(waiting_);
}

bool PictureBox::halftoneDisplay() const {
    // On a display of 16 bits or fewer a picture is stretched colour on colour, whole. A
    // change of the display's colours repaints every window shown, so the mode of the last
    // paint is the display's.
    if (paintedMode_ != 0) return paintedMode_ == HALFTONE;
    WindowDc dc = WindowDc::client(hwnd());
    return !dc || stretchModeFor(dc.get()) == HALFTONE;
}

int PictureBox::stretchModeFor(HDC dc) {
    return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 16 ? HALFTONE : COLORONCOLOR;
}

void PictureBox::paint(HDC dc) {
    paintedMode_ = stretchModeFor(dc);
    if (pictureWaits_) makeBitmap(waiting_);
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (!picture_) {
        UniqueBrush brush(CreateSolidBrush(RGB(background_.r, background_.g, background_.b)));
        FillRect(dc, &client, brush.get());
        return;
    }
    // The stretched picture covers the whole box, so nothing is painted beneath it.
    UniqueMemoryDc mem(CreateCompatibleDC(dc));
    Selection bitmap(mem.get(), picture_.bitmap.get());
    if (picture_.width == client.right && picture_.height == client.bottom) {
        BitBlt(dc, 0, 0, client.right, client.bottom, mem.get(), 0, 0, SRCCOPY);
        return;
    }
    StretchModeScope stretch(dc, paintedMode_);
    if (paintedMode_ == HALFTONE) SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, client.right, client.bottom, mem.get(), 0, 0, picture_.width,
               picture_.height, SRCCOPY);
}

LRESULT PictureBox::handleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETCURSOR:
        if (setCursorOfCode(hwnd(), wp, lp, cursorCode())) return TRUE;
        break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PaintDc paintDc(hwnd());
        paint(paintDc.get());
        return 0;
    }
    }
    return defaultProc(msg, wp, lp);
}

} // namespace moyuan::win32
