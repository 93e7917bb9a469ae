// A picture box: black background, its picture stretched over the whole box with width and
// height scaled separately. Translucent pixels are blended over the background once, when
// the picture is set, not on every paint; on a display that stretches with HALFTONE, a side
// longer than the box is averaged down to the box's then too, in one pass over the picture.
// (A box that grows later stretches what it keeps.) A box that is not shown only keeps a copy
// of the bytes it is given: the bitmap is made from the last of them when it is next painted,
// so a hidden box given a picture on every move of a drag decodes none of them.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/win32/base_window.h"
#include "runtime/win32/control.h"
#include "runtime/win32/dib.h"

namespace moyuan::win32 {

class PictureBox final : public BaseWindow<PictureBox>, public Control {
public:
    PictureBox(const ControlSpec& spec, HWND parent);
    ~PictureBox() override { destroyWindow(); }
    HWND window() const override { return hwnd(); }

    void setPicture(std::span<const std::uint8_t> bytes) override;
    // How many bitmaps the box has made from the pictures it was given.
    int bitmapsMade() const { return bitmapsMade_; }

    LRESULT handleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    // Makes the bitmap from the bytes, at the box's size now; nothing waits afterwards.
    void makeBitmap(std::span<const std::uint8_t> bytes);
    void paint(HDC dc);
    // HALFTONE on displays of more than 16 bits a pixel, else COLORONCOLOR.
    static int stretchModeFor(HDC dc);
    // Whether the display stretches with HALFTONE, which a picture averaged down to the box
    // stands for; else the box keeps the picture whole.
    bool halftoneDisplay() const;

    Rgb background_;
    Dib picture_;
    std::vector<std::uint8_t> waiting_; // the bytes of a picture given while hidden
    bool pictureWaits_ = false;         // waiting_ is the picture to show, not picture_
    int bitmapsMade_ = 0;
    int paintedMode_ = 0; // the stretch mode of the last paint
};

} // namespace moyuan::win32
