// Whether the system composes layered windows over the live screen itself (the Desktop Window
// Manager's composition, always on from Windows 8): then a window's per-pixel alpha shows as
// it is meant to, and nothing beneath needs to be read.
#pragma once

namespace moyuan::win32 {

// Asked of dwmapi.dll, from the system folder and only for the question, so the program also
// starts where there is none.
bool systemComposesLayeredWindows();

} // namespace moyuan::win32
