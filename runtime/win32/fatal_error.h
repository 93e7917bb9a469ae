// The runtime's fatal errors: its own error box, then the process ends with exit code -1
// without running the exit list.
#pragma once

namespace moyuan::win32 {

// The message is a constant text: the path allocates nothing, so it also serves when memory
// has run out.
[[noreturn]] void fatalError(const wchar_t* message);

// Makes an allocation that cannot be satisfied a fatal error.
void installOutOfMemoryHandler();

} // namespace moyuan::win32
