// Pictures on the clipboard as device-independent bitmaps (CF_DIB): the BMP image without
// its file header, so the rows go there exactly as they are.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace moyuan::win32 {

// The packed bitmap inside a picture: its info header and rows, which follow each other
// directly in every picture this program makes. Empty when the bytes are not such a picture
// (an uncompressed 24-bit BMP image with the rows right behind a 40-byte info header) or are
// too short for its rows.
std::span<const std::uint8_t> packedBitmapOf(std::span<const std::uint8_t> picture);

struct ClipboardAttempt {
    bool put = false;      // the clipboard holds the picture now
    unsigned tries = 0;    // how often the clipboard was asked for
    unsigned waitedMs = 0; // how long that took
};

// Puts the picture on the clipboard in place of what it held, with the window as its owner.
// The clipboard is asked for a few times within about 100 ms while another program holds it;
// then this gives up and the clipboard keeps what it holds. It is never left open, and the
// memory block is the system's only once the clipboard has taken it.
ClipboardAttempt putPictureOnClipboard(HWND owner, std::span<const std::uint8_t> picture);

} // namespace moyuan::win32
