#include "runtime/win32/clipboard.h"

#include <cstring>

#include "pictures/picture_bytes.h"
#include "runtime/win32/failure_trace.h"
#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {

// Five pauses of 20 ms between six tries: the window waits at most about a tenth of a second.
constexpr unsigned kTries = 6;
constexpr DWORD kPauseMs = 20;

OpenedClipboard openClipboard(HWND owner, unsigned& tries) {
    for (tries = 1;; ++tries) {
        if (OpenedClipboard clipboard = OpenedClipboard::open(owner)) return clipboard;
        if (tries == kTries) {
            traceFailure(L"OpenClipboard");
            return {};
        }
        Sleep(kPauseMs);
    }
}

} // namespace

std::span<const std::uint8_t> packedBitmapOf(std::span<const std::uint8_t> picture) {
    if (picture.size() < kBmpPixelOffset || picture[0] != 'B' || picture[1] != 'M') return {};
    const std::uint8_t* info = picture.data() + kBmpFileHeaderSize;
    const std::int32_t width = readLeSigned32(info + 4);
    const std::int32_t height = readLeSigned32(info + 8);
    if (readLe32(picture.data() + 10) != kBmpPixelOffset || readLe32(info) != kBmpInfoHeaderSize ||
        readLe16(info + 12) != 1 || readLe16(info + 14) != 24 || readLe32(info + 16) != BI_RGB ||
        width <= 0 || height <= 0)
        return {};
    const std::uint64_t rows = bmpStride(width) * static_cast<std::uint64_t>(height);
    if (rows > picture.size() - kBmpPixelOffset) return {};
    return picture.subspan(kBmpFileHeaderSize, kBmpInfoHeaderSize + static_cast<std::size_t>(rows));
}

ClipboardAttempt putPictureOnClipboard(HWND owner, std::span<const std::uint8_t> picture) {
    ClipboardAttempt attempt;
    const std::span<const std::uint8_t> bitmap = packedBitmapOf(picture);
    if (bitmap.empty() || !owner) return attempt;

    // The block is filled before the clipboard is opened, so that it stays open only briefly.
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bitmap.size()));
    if (!memory) {
        traceFailure(L"GlobalAlloc");
        return attempt;
    }
    {
        const GlobalMemoryLock lock(memory.get());
        if (!lock.data()) return attempt;
        std::memcpy(lock.data(), bitmap.data(), bitmap.size());
    }

    const DWORD start = GetTickCount();
    const OpenedClipboard clipboard = openClipboard(owner, attempt.tries);
    attempt.waitedMs = GetTickCount() - start;
    // EmptyClipboard makes the window the clipboard's owner.
    if (!clipboard) return attempt;
    if (!EmptyClipboard()) {
        traceFailure(L"EmptyClipboard");
        return attempt;
    }
    if (!SetClipboardData(CF_DIB, memory.get())) {
        traceFailure(L"SetClipboardData");
        return attempt;
    }
    memory.release(); // the system's now
    attempt.put = true;
    return attempt;
}

} // namespace moyuan::win32
