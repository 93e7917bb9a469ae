#include "runtime/win32/clipboard.h"

#include <cstring>

#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kRowsOffset = kFileHeaderSize + kInfoHeaderSize;

// Five pauses of 20 ms between six tries: the window waits at most about a tenth of a second.
constexpr unsigned kTries = 6;
constexpr DWORD kPauseMs = 20;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

OpenedClipboard openClipboard(HWND owner, unsigned& tries) {
    for (tries = 1;; ++tries) {
        if (OpenedClipboard clipboard = OpenedClipboard::open(owner)) return clipboard;
        if (tries == kTries) return {};
        Sleep(kPauseMs);
    }
}

} // namespace

std::span<const std::uint8_t> packedBitmapOf(std::span<const std::uint8_t> picture) {
    if (picture.size() < kRowsOffset || picture[0] != 'B' || picture[1] != 'M') return {};
    const std::span<const std::uint8_t> info = picture.subspan(kFileHeaderSize);
    const auto width = static_cast<std::int32_t>(le32(info, 4));
    const auto height = static_cast<std::int32_t>(le32(info, 8));
    if (le32(picture, 10) != kRowsOffset || le32(info, 0) != kInfoHeaderSize || le16(info, 12) != 1 ||
        le16(info, 14) != 24 || le32(info, 16) != BI_RGB || width <= 0 || height <= 0)
        return {};
    // 64-bit sizes: no width or height can make them wrap around, on 32 bits either.
    const std::uint64_t stride = (24 * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t rows = stride * static_cast<std::uint64_t>(height);
    if (rows > picture.size() - kRowsOffset) return {};
    return info.first(kInfoHeaderSize + static_cast<std::size_t>(rows));
}

ClipboardAttempt putPictureOnClipboard(HWND owner, std::span<const std::uint8_t> picture) {
    ClipboardAttempt attempt;
    const std::span<const std::uint8_t> bitmap = packedBitmapOf(picture);
    if (bitmap.empty() || !owner) return attempt;

    // The block is filled before the clipboard is opened, so that it stays open only briefly.
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bitmap.size()));
    if (!memory) return attempt;
    {
        const GlobalMemoryLock lock(memory.get());
        if (!lock.data()) return attempt;
        std::memcpy(lock.data(), bitmap.data(), bitmap.size());
    }

    const DWORD start = GetTickCount();
    const OpenedClipboard clipboard = openClipboard(owner, attempt.tries);
    attempt.waitedMs = GetTickCount() - start;
    // EmptyClipboard makes the window the clipboard's owner.
    if (!clipboard || !EmptyClipboard()) return attempt;
    if (!SetClipboardData(CF_DIB, memory.get())) return attempt;
    memory.release(); // the system's now
    attempt.put = true;
    return attempt;
}

} // namespace moyuan::win32
