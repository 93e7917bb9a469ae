// Reading what the screen displays into picture bytes, through GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/form_runtime.h"

namespace moyuan::gdi {

// The largest picture a snapshot makes, header included. A larger area gives the empty
// sequence without any attempt to read it, on the 32-bit build as on the 64-bit one.
inline constexpr std::uint64_t kMaxSnapshotBytes = std::uint64_t{1} << 30;

// Whether a W x H snapshot has area and its picture stays within kMaxSnapshotBytes.
bool snapshotSizeFits(int width, int height);

// The whole primary screen, from its top-left corner, without the mouse pointer.
PictureBytes snapshotScreen();

// What the screen displays within the window's outer rectangle, frame included. A null
// handle gives the whole screen; a handle that names no window, or a rectangle without
// area, gives the empty sequence.
PictureBytes snapshotWindowArea(HWND window);

// What the display would show of a drawing: `draw` draws into a width x height bitmap in the
// display's own format (so its colours become the display's, as they do when drawn on the
// screen), which is then read back as a snapshot reads the screen. So on a display of 16 or
// 8 bits the picture equals a snapshot of the same drawing on the screen. Empty when `draw`
// fails, or as a snapshot is.
PictureBytes drawnAsDisplayed(int width, int height, const std::function<bool(HDC)>& draw,
                              std::shared_ptr<PictureMemory> memory = nullptr);

} // namespace moyuan::gdi
