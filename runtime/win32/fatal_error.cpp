#include "runtime/win32/fatal_error.h"

#include <windows.h>

#include <new>

namespace moyuan::win32 {

void fatalError(const wchar_t* message) {
    // Nothing here takes memory of the program's own: the new-handler ends up here when an
    // allocation has failed, and a second failure would only come back.
    MessageBoxW(nullptr, message, L"Runtime error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    // The exit list is dropped with the process: the program's clean-up does not run.
    ExitProcess(0xFFFFFFFFu);
}

void installOutOfMemoryHandler() {
    std::set_new_handler([] { fatalError(L"Out of memory."); });
}

} // namespace moyuan::win32
