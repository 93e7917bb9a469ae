// The display scale as Windows gives it to a program that declares itself aware of each
// monitor's scale (the manifest does): the program lays out its windows itself.
#pragma once

#include <windows.h>

#include "runtime/portable/display_scale.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

// The scale of the primary monitor, where a new window starts: the system's dpi.
int systemDpi();

// The scale of the monitor a window is on: its own dpi where the system tells it (Windows 10
// from version 1607), else the system's.
int dpiOfWindow(HWND window);

// The default GUI font's face at its 96-dpi size, scaled to `dpi`.
UniqueFont guiFontAt(int dpi);

} // namespace moyuan::win32
