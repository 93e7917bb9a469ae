// "The screen" of the program: the primary monitor, whose top-left corner is the screen point
// (0, 0). The start position, capture mode, the frozen picture, the arrows and the notices all
// take it from here.
#pragma once

#include <windows.h>

namespace moyuan::win32 {

struct ScreenSize {
    int width = 0, height = 0;
};

inline ScreenSize primaryScreenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

} // namespace moyuan::win32
