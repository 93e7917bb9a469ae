// A helper for the end-to-end tests, run in the same Wine prefix as the program: it finds
// the program's windows and reports their rectangles, or closes one; it reads, fills and
// holds the clipboard. Window output is one line per window: class, id, visible, left, top,
// width, height (screen coordinates).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/win32/scoped_win.h"
#include "tests/win/test_clipboard.h"

namespace {

void printWindow(const wchar_t* role, HWND hwnd) {
    wchar_t cls[128] = L"";
    GetClassNameW(hwnd, cls, 128);
    RECT r{};
    GetWindowRect(hwnd, &r);
    RECT c{};
    GetClientRect(hwnd, &c);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    std::wprintf(L"%ls %ls id=%#llx visible=%d rect=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld style=%#lx exstyle=%#lx\n",
                 role, cls, static_cast<unsigned long long>(GetWindowLongPtrW(hwnd, GWLP_ID)),
                 (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) ? 1 : 0, r.left, r.top,
                 r.right - r.left, r.bottom - r.top, origin.x, origin.y, c.right, c.bottom,
                 static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
                 static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
}

HWND waitForClass(const wchar_t* cls, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND h = FindWindowW(cls, nullptr); h && IsWindowVisible(h)) return h;
        if (GetTickCount64() >= end) return nullptr;
        Sleep(20);
    }
}

std::string utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Prints the owner's class, the text and the size of the device-independent bitmap on the
// clipboard, and writes that bitmap's bytes to the file.
int readClipboard(const wchar_t* dibFile) {
    const auto clipboard = moyuan::testing_support::openClipboardPatiently(nullptr, 250, 20);
    if (!clipboard) return 1;
    wchar_t ownerClass[128] = L"none";
    if (HWND owner = GetClipboardOwner()) GetClassNameW(owner, ownerClass, 128);
    std::printf("owner %s\n", utf8(ownerClass).c_str());
    if (const auto text = moyuan::testing_support::clipboardText())
        std::printf("text %s\n", utf8(text->c_str()).c_str());
    if (const auto dib = moyuan::testing_support::clipboardBytes(CF_DIB)) {
        if (FILE* f = _wfopen(dibFile, L"wb")) {
            std::fwrite(dib->data(), 1, dib->size(), f);
            std::fclose(f);
        }
        std::printf("dib %llu\n", static_cast<unsigned long long>(dib->size()));
    }
    std::fflush(stdout);
    return 0;
}

// Copies the text, as another program would.
int copyText(const wchar_t* text) {
    return moyuan::testing_support::copyTextToClipboard(text, 250, 20) ? 0 : 1;
}

// Holds the clipboard open for that long, as a program that is slow to let go of it.
int holdClipboard(DWORD ms) {
    {
        const auto clipboard = moyuan::testing_support::openClipboardPatiently(nullptr, 250, 20);
        if (!clipboard) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        Sleep(ms);
    }
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

// Holds the file open, shared with nobody, as a viewer that locks what it shows, until a line or
// the end of the standard input comes.
int holdFile(const wchar_t* path) {
    const moyuan::win32::UniqueFile file(
        CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    std::getchar();
    return 0;
}

// Reads the screen's area as any program can (BitBlt from the screen into a bitmap like the
// screen's, GetDIBits to 24 bits; on a palette display through the colours the screen shows)
// and writes it to the file as a 24-bit bottom-up BMP.
int readScreen(int x, int y, int width, int height, const wchar_t* file) {
    using namespace moyuan::win32;
    if (width <= 0 || height <= 0) return 1;
    const WindowDc screen = WindowDc::screen();
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    if (!screen || !memory || !bitmap) return 1;
    {
        const Selection selected(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), x, y, SRCCOPY)) return 1;
    }
    struct {
        WORD version = 0x300, count = 255;
        PALETTEENTRY entries[255]{};
    } logical;
    UniquePalette palette;
    std::optional<PaletteSelection> realised;
    if (GetDeviceCaps(screen.get(), RASTERCAPS) & RC_PALETTE) {
        GetSystemPaletteEntries(screen.get(), 0, 255, logical.entries);
        palette.reset(CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical)));
        realised.emplace(screen.get(), palette.get());
        RealizePalette(screen.get());
    }
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> bmp(54 + static_cast<size_t>(stride) * height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, stride * height, 0, 0, 0, 0};
    if (GetDIBits(screen.get(), bitmap.get(), 0, static_cast<UINT>(height), bmp.data() + 54, &info,
                  DIB_RGB_COLORS) != height)
        return 1;
    const BITMAPFILEHEADER header{0x4D42, static_cast<DWORD>(bmp.size()), 0, 0, 54};
    std::memcpy(bmp.data(), &header, 14);
    std::memcpy(bmp.data() + 14, &info.bmiHeader, 40);
    FILE* f = _wfopen(file, L"wb");
    if (!f) return 1;
    const bool written = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
    return std::fclose(f) == 0 && written ? 0 : 1;
}

BOOL CALLBACK matchClass(HWND hwnd, LPARAM search) {
    auto* found = reinterpret_cast<std::pair<const wchar_t*, HWND>*>(search);
    wchar_t name[128] = L"";
    GetClassNameW(hwnd, name, 128);
    if (std::wcscmp(name, found->first) != 0) return TRUE;
    found->second = hwnd;
    return FALSE;
}

HWND findChildOfClass(HWND window, const wchar_t* cls) {
    std::pair<const wchar_t*, HWND> found{cls, nullptr};
    EnumChildWindows(window, matchClass, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

} // namespace

// Usage: win_probe wait CLASS TIMEOUT_MS   waits until a visible top-level window of the
//                                          class exists, then prints it and its children
//        win_probe gone CLASS TIMEOUT_MS   waits until no window of the class exists
//        win_probe close CLASS             posts WM_CLOSE to it
//        win_probe run EXE                 runs EXE and prints its whole 32-bit exit code
//        win_probe focus CLASS             prints the id of the control with the keyboard focus
//        win_probe text CLASS ID           prints the text of the window's child ID, as UTF-8
//        win_probe shown CLASS             prints the visible top-level window of the class and
//                                          then its text (its name), as UTF-8; 1 if none shows
//        win_probe shown-child CLASS CHILD the same for the window's child of class CHILD
//        win_probe ping CLASS TIMEOUT_MS   sends the window a message that does nothing and
//                                          prints how many milliseconds the answer took
//        win_probe clipboard FILE          prints the clipboard's owner class, its text and the
//                                          size of its CF_DIB, whose bytes go to FILE
//        win_probe copy-text TEXT          puts the text on the clipboard
//        win_probe read-screen X Y W H FILE  writes the screen's area to FILE as a 24-bit BMP
//        win_probe hit CLASS X Y           prints what part of the window the screen point is
//                                          (WM_NCHITTEST: 8 the minimise box, 20 the close box)
//        win_probe capture CLASS           prints the id of the window of that window's thread
//                                          that holds the mouse (0: none)
//        win_probe hold-clipboard MS       opens the clipboard, prints "held", waits MS ms,
//                                          prints "released" and closes it
//        win_probe hold-file FILE          opens the file shared with nobody, prints "held",
//                                          and closes it at a line or the end of its input
int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring verb = argv[1];
    if (verb == L"clipboard") return readClipboard(argv[2]);
    if (verb == L"copy-text") return copyText(argv[2]);
    if (verb == L"read-screen" && argc > 6)
        return readScreen(std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10),
                          std::wcstol(argv[4], nullptr, 10), std::wcstol(argv[5], nullptr, 10), argv[6]);
    if (verb == L"hold-clipboard") return holdClipboard(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    if (verb == L"hold-file") return holdFile(argv[2]);
    const wchar_t* cls = argv[2];
    const DWORD timeout = argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 10000;
    if (verb == L"wait") {
        HWND h = waitForClass(cls, timeout);
        if (!h) return 1;
        printWindow(L"window", h);
        // Children in stacking order, the topmost first.
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) printWindow(L"child", c);
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"gone") {
        const ULONGLONG end = GetTickCount64() + timeout;
        while (FindWindowW(cls, nullptr)) {
            if (GetTickCount64() >= end) return 1;
            Sleep(20);
        }
        return 0;
    }
    if (verb == L"run") {
        std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &pi))
            return 1;
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::wprintf(L"exit code %#lx\n", static_cast<unsigned long>(code));
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"focus" || verb == L"capture") {
        // As the window's thread tells another process: the window with the keyboard focus, or
        // the one that holds the mouse.
        HWND h = FindWindowW(cls, nullptr);
        if (!h) return 1;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) return 1;
        const HWND which = verb == L"focus" ? info.hwndFocus : info.hwndCapture;
        std::wprintf(L"%ls id=%#llx\n", verb.c_str(),
                     which ? static_cast<unsigned long long>(GetWindowLongPtrW(which, GWLP_ID)) : 0ull);
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"text" && argc > 3) {
        HWND h = FindWindowW(cls, nullptr);
        if (!h) return 1;
        HWND child = GetDlgItem(h, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
        if (!child) return 1;
        wchar_t text[1024] = L"";
        SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
        char utf8[4096] = "";
        const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::fwrite(utf8, 1, n > 0 ? static_cast<size_t>(n - 1) : 0, stdout);
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"hit" && argc > 4) {
        HWND h = FindWindowW(cls, nullptr);
        if (!h) return 1;
        const LPARAM at = MAKELPARAM(std::wcstol(argv[3], nullptr, 10), std::wcstol(argv[4], nullptr, 10));
        DWORD_PTR hit = 0;
        if (!SendMessageTimeoutW(h, WM_NCHITTEST, 0, at, SMTO_NORMAL, 5000, &hit)) return 1;
        std::printf("hit %lld\n", static_cast<long long>(static_cast<LONG_PTR>(hit)));
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"shown" || (verb == L"shown-child" && argc > 3)) {
        HWND h = FindWindowW(cls, nullptr);
        // A child of its window of that class, at any depth.
        if (h && verb == L"shown-child") h = findChildOfClass(h, argv[3]);
        if (!h || !IsWindowVisible(h)) return 1;
        printWindow(L"window", h);
        wchar_t text[1024] = L"";
        GetWindowTextW(h, text, 1024);
        std::printf("text %s\n", utf8(text).c_str());
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"ping") {
        HWND h = FindWindowW(cls, nullptr);
        if (!h) return 1;
        const ULONGLONG start = GetTickCount64();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, timeout, &result)) return 1;
        std::printf("answered in %llu ms\n", static_cast<unsigned long long>(GetTickCount64() - start));
        std::fflush(stdout);
        return 0;
    }
    if (verb == L"close") {
        HWND h = FindWindowW(cls, nullptr);
        if (!h) return 1;
        PostMessageW(h, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
