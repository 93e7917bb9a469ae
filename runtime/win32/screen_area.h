// The screen under an area that a window of ours has just left.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace moyuan::win32 {

// Asks every window under the screen area, the desktop included and `except` left out, to
// repaint it: the windows of this thread at once, those of other threads and processes when
// they next get to it.
void repaintScreenArea(const RECT& area, HWND except);

// What the screen shows in the area: one 0x00RRGGBB value a pixel, row by row from the top.
// Empty when it cannot be read.
std::vector<std::uint32_t> readScreenArea(const RECT& area);

} // namespace moyuan::win32
