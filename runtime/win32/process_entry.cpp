// The process's entry: the runtime starts, runs the program's entry, then its exit step.
#include <windows.h>

#include <commctrl.h>

#include "app/program.h"
#include "runtime/win32/dll_search.h"
#include "runtime/win32/fatal_error.h"
#include "runtime/win32/test_log.h"
#include "runtime/win32/win32_form_runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything else can load a DLL by name.
    const moyuan::win32::DllSearch search = moyuan::win32::restrictDllSearch();
    moyuan::win32::installOutOfMemoryHandler();
    moyuan::win32::testLog(search == moyuan::win32::DllSearch::SystemFolderOnly
                               ? "dll search: system folder only"
                               : "dll search: without the current directory");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    moyuan::win32::Win32FormRuntime runtime;
    moyuan::startProgram(runtime);
    return runtime.exitStep();
}
