// The process's entry: the Win32 runtime and the program put together.
#include <windows.h>

#include "entry/process_start.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    moyuan::prepareProcess();
    moyuan::win32::Win32FormRuntime runtime;
    return moyuan::runProgram(runtime);
}
