#include "runtime/win32/dll_search.h"

#include <windows.h>

namespace moyuan::win32 {

DllSearch restrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    if (const HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        // (Through a plain function pointer type: GetProcAddress's own type fits no signature.)
        const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
        if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return DllSearch::SystemFolderOnly;
    }
    SetDllDirectoryW(L"");
    return DllSearch::WithoutCurrentDirectory;
}

} // namespace moyuan::win32
