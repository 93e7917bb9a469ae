// A DLL that does nothing: the DLL search test plants it beside the tests' executable.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
