#include "runtime/win32/file_writer.h"

#include <windows.h>

#include <optional>

#include "runtime/win32/failure_trace.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/temporary_file.h"

namespace moyuan::win32 {

namespace {

std::optional<std::wstring> fullPathOf(const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        traceFailure(L"GetFullPathNameW");
        return std::nullopt;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::nullopt;
    full.resize(length);
    return full;
}

// The long form of a full path: a name of up to 255 characters is a file name Windows can
// hold, and such a name in a folder makes a path longer than the classic 260.
std::wstring longForm(const std::wstring& full) {
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The folder part of a full path in long form.
std::wstring folderOf(const std::wstring& target) { return target.substr(0, target.find_last_of(L'\\')); }

// The file a write is going to replace, as it is found when looked at.
struct OldFile {
    WIN32_FILE_ATTRIBUTE_DATA data{INVALID_FILE_ATTRIBUTES, {}, {}, {}, 0, 0};

    static OldFile at(const std::wstring& path) {
        OldFile old;
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &old.data)) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                traceFailure(L"GetFileAttributesExW", error);
            old.data.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
        }
        return old;
    }
    bool exists() const { return data.dwFileAttributes != INVALID_FILE_ATTRIBUTES; }
    bool readOnly() const { return exists() && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY); }
    bool folder() const { return exists() && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }
    // Neither read-only nor a folder.
    bool replaceable() const { return !readOnly() && !folder(); }
};

// Whether the old file could go now: nobody holds it open without letting it be deleted.
bool freeToReplace(const std::wstring& path) {
    UniqueFile probe(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe) traceFailure(L"CreateFileW");
    return static_cast<bool>(probe);
}

bool writeAll(TemporaryFile& temporary, std::span<const std::uint8_t> bytes, const WriteFaults* faults) {
    const std::size_t failAfter = faults ? faults->failAfterBytes : SIZE_MAX;
    if (bytes.size() <= failAfter) return temporary.write(bytes);
    temporary.write(bytes.first(failAfter));
    return false;
}

} // namespace

bool writeFileSafely(const std::wstring& fileName, std::span<const std::uint8_t> bytes) {
    return writeFileSafely(fileName, bytes, nullptr);
}

bool writeFileSafely(const std::wstring& fileName, std::span<const std::uint8_t> bytes,
                     const WriteFaults* faults) {
    if (fileName.empty()) return false;
    const std::optional<std::wstring> full = fullPathOf(fileName);
    // A name that ends in a separator names a folder, not a file.
    if (!full || full->empty() || full->back() == L'\\' || full->back() == L'/') return false;
    const std::wstring target = longForm(*full);

    // An old file that may not be replaced fails the write before anything is made.
    const OldFile before = OldFile::at(target);
    if (!before.replaceable() || (before.exists() && !freeToReplace(target))) return false;

    TemporaryFile temporary;
    if (!temporary.create(folderOf(target)) || !writeAll(temporary, bytes, faults) || !temporary.flush())
        return false;
    if (faults && faults->beforeRename && !faults->beforeRename()) return false;

    // Looked at again right before it goes: the old file may have changed meanwhile.
    // Wine: Windows refuses to rename over a read-only file by itself, Wine running as root
    // does not, so the writer asks for itself.
    const OldFile now = OldFile::at(target);
    if (!now.replaceable()) return false;
    if (now.exists()) temporary.takeOver(now.data);
    return temporary.replace(target);
}

} // namespace moyuan::win32
