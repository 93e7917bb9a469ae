// The clipboard opened by a test or a test helper, which waits its turn: the program or
// another helper may hold it for a moment.
#pragma once

#include <windows.h>

#include "runtime/win32/scoped_win.h"

namespace moyuan::testing_support {

// Tries every `pause` milliseconds, `tries` times; the result is closed when it goes.
inline win32::OpenedClipboard openClipboardPatiently(HWND owner, int tries = 100, DWORD pause = 10) {
    for (int i = 0; i < tries; ++i) {
        if (win32::OpenedClipboard clipboard = win32::OpenedClipboard::open(owner)) return clipboard;
        Sleep(pause);
    }
    return {};
}

} // namespace moyuan::testing_support
