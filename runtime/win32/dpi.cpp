#include "runtime/win32/dpi.h"

namespace moyuan::win32 {

namespace {

// Functions of Windows 10 (version 1607): looked up, so that the program still starts on
// Windows 7 and 8.
template <typename Function>
Function user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int screenDpi() {
    const WindowDc screen = WindowDc::screen();
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kBaseDpi;
}

} // namespace

int systemDpi() {
    using GetDpiForSystem = UINT(WINAPI*)();
    static const auto forSystem = user32Function<GetDpiForSystem>("GetDpiForSystem");
    if (forSystem) {
        if (const UINT dpi = forSystem(); dpi > 0) return static_cast<int>(dpi);
    }
    return screenDpi();
}

int dpiOfWindow(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto forWindow = user32Function<GetDpiForWindow>("GetDpiForWindow");
    if (forWindow && window) {
        if (const UINT dpi = forWindow(window); dpi > 0) return static_cast<int>(dpi);
    }
    return systemDpi();
}

UniqueFont guiFontAt(int dpi) {
    LOGFONTW font{};
    if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font) != sizeof font) return {};
    // The stock font is made for the system's dpi.
    const int madeFor = systemDpi();
    font.lfHeight = rescaleForDpi(font.lfHeight, madeFor, dpi);
    font.lfWidth = rescaleForDpi(font.lfWidth, madeFor, dpi);
    return UniqueFont(CreateFontIndirectW(&font));
}

} // namespace moyuan::win32
