#include "runtime/win32/layered_composition.h"

#include <windows.h>

#include <string>

#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {


// The DLL of that name in the system folder, by its full path.
HMODULE loadSystemDll(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, 0);
}

} // namespace

bool systemComposesLayeredWindows() {
    const UniqueModule dwm(loadSystemDll(L"dwmapi.dll"));
    if (!dwm) return false;
    using IsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    // (Through a plain function pointer type: GetProcAddress's own type fits no signature.)
    const auto isEnabled = reinterpret_cast<IsCompositionEnabled>(
        reinterpret_cast<void (*)()>(GetProcAddress(dwm.get(), "DwmIsCompositionEnabled")));
    BOOL enabled = FALSE;
    return isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
}

} // namespace moyuan::win32
