// The clipboard as the tests and the end-to-end probe use it: opened patiently (the program
// or another helper may hold it for a moment), read format by format, and given a text as
// another program's copy.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "runtime/win32/scoped_win.h"

namespace moyuan::testing_support {

// Tries every `pause` milliseconds, `tries` times; the result is closed when it goes.
inline win32::OpenedClipboard openClipboardPatiently(HWND owner, int tries = 100, DWORD pause = 10) {
    for (int i = 0; i < tries; ++i) {
        if (win32::OpenedClipboard clipboard = win32::OpenedClipboard::open(owner)) return clipboard;
        Sleep(pause);
    }
    return {};
}

// The bytes the open clipboard holds in that format; nothing when it holds none.
inline std::optional<std::vector<std::uint8_t>> clipboardBytes(UINT format) {
    const HANDLE data = GetClipboardData(format);
    if (!data) return std::nullopt;
    const win32::GlobalMemoryLock lock(data);
    const auto* bytes = static_cast<const std::uint8_t*>(lock.data());
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes, bytes + GlobalSize(data));
}

// The text the open clipboard holds; nothing when it holds none.
inline std::optional<std::wstring> clipboardText() {
    const auto bytes = clipboardBytes(CF_UNICODETEXT);
    if (!bytes) return std::nullopt;
    std::wstring text(bytes->size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes->data(), text.size() * sizeof(wchar_t));
    return text.substr(0, text.find(L'\0'));
}

// Puts the text on the clipboard, as another program's copy, through a window of its own
// that is gone afterwards (the text stays). Whether the clipboard took it.
inline bool copyTextToClipboard(const std::wstring& text, int tries = 100, DWORD pause = 10) {
    struct DestroyOwner {
        void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
    };
    const win32::Unique<HWND, DestroyOwner> owner(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    if (!owner) return false;
    const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
    win32::UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) return false;
    {
        const win32::GlobalMemoryLock lock(memory.get());
        if (!lock.data()) return false;
        std::memcpy(lock.data(), text.c_str(), size);
    }
    const auto clipboard = openClipboardPatiently(owner.get(), tries, pause);
    if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
    memory.release(); // the system's now
    return true;
}

} // namespace moyuan::testing_support
