// One line for the debugger output when a Win32 call the program relies on fails: the call's
// name and GetLastError, so that a maintainer with DebugView can tell why a picture was not
// saved or a window did not come up. What the user sees does not change.
#pragma once

#include <windows.h>

namespace moyuan::win32 {

// The longest line traceFailure writes, its end of line and terminator included; a longer
// call name is cut.
inline constexpr int kFailureTraceMaxChars = 160;

// Writes "moyuan: <call> failed, error <code>" (the code in decimal) to the debugger output.
// It allocates nothing (it also serves when memory has run out) and leaves the thread's last
// error as it found it.
void traceFailure(const wchar_t* call, DWORD error);

// The same with the thread's last error, read first.
inline void traceFailure(const wchar_t* call) { traceFailure(call, GetLastError()); }

// The line traceFailure writes, into `out` (at least kFailureTraceMaxChars); its length.
int formatFailureTrace(const wchar_t* call, DWORD error, wchar_t* out);

} // namespace moyuan::win32
