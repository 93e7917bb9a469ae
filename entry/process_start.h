// What every build of the executable does around the program: the process made safe and
// ready before the program starts, and the program run to its exit step.
#pragma once

#include "runtime/win32/dll_search.h"
#include "runtime/win32/win32_form_runtime.h"

namespace moyuan {

// Before anything else can load a DLL by name: DLLs load from the system folder only; a failed
// allocation ends the process through the runtime's error box; the common controls are ready.
// Returns how far the system let DLL search be restricted.
win32::DllSearch prepareProcess();

// Runs the program on the runtime, then the exit step; the process's exit code.
int runProgram(win32::Win32FormRuntime& runtime);

} // namespace moyuan
