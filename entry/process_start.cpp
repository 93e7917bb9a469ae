#include "entry/process_start.h"

#include <windows.h>

#include <commctrl.h>

#include "app/program.h"
#include "runtime/win32/fatal_error.h"

namespace moyuan {

win32::DllSearch prepareProcess() {
    const win32::DllSearch search = win32::restrictDllSearch();
    win32::installOutOfMemoryHandler();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return search;
}

int runProgram(win32::Win32FormRuntime& runtime) {
    startProgram(runtime);
    return runtime.exitStep();
}

} // namespace moyuan
