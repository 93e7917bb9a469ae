#include "runtime/win32/temporary_file.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/win32/failure_trace.h"

namespace moyuan::win32 {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Names taken by files of an earlier process with the same id are skipped, up to this many.
constexpr int kNameAttempts = 64;

// What a replaced file passes on to the new one beyond its bytes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::atomic<unsigned> temporaryCounter{0};

constexpr std::wstring_view kPrefix = L"~moyuan-";
constexpr std::wstring_view kSuffix = L".tmp";

bool allDigits(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Whether the name is one this program gives its temporary files: the prefix, a process id, a
// hyphen, a counter, the suffix, and nothing else.
bool temporaryName(std::wstring_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const std::size_t hyphen = name.find(L'-');
    return hyphen != std::wstring_view::npos && allDigits(name.substr(0, hyphen)) &&
           allDigits(name.substr(hyphen + 1));
}

// A save killed in one of the two instants its file is not marked for deletion, right after it
// is made (the file is empty then) and right before the rename (it holds the whole new file),
// leaves that file behind. The next save to the folder deletes such files; one that a running
// save holds open refuses to go, and nothing of another name is touched.
void removeLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = folder + L"\\" + std::wstring(kPrefix) + L"*" + std::wstring(kSuffix);
    const UniqueFindHandle search(
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!search) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) traceFailure(L"FindFirstFileExW", error);
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !temporaryName(found.cFileName)) continue;
        if (!DeleteFileW((folder + L"\\" + found.cFileName).c_str())) {
            const DWORD error = GetLastError();
            if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_FILE_NOT_FOUND)
                traceFailure(L"DeleteFileW", error);
        }
    } while (FindNextFileW(search.get(), &found));
}

// Renames the open file to the target, replacing a file of that name. Windows refuses to
// replace a read-only file or one that is open anywhere, Wine only the latter.
bool renameOver(HANDLE file, const std::wstring& target) {
    // The structure's own one-character name leaves room for the name's terminator.
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = new (buffer.data()) FILE_RENAME_INFO{};
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != FALSE;
}

} // namespace

TemporaryFile::~TemporaryFile() {
    if (!file_ || renamed_) return;
    // A failed step may have taken the mark off; with it, closing the file deletes it.
    if (!marked_) markForDeletion(true);
    const bool deletedByClose = marked_;
    file_.reset();
    if (!deletedByClose && !DeleteFileW(path_.c_str())) traceFailure(L"DeleteFileW");
}

bool TemporaryFile::create(const std::wstring& folder) {
    removeLeftovers(folder);
    const std::wstring stem = folder + L"\\" + std::wstring(kPrefix) + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::wstring path = stem + std::to_wstring(temporaryCounter.fetch_add(1)) + std::wstring(kSuffix);
        // DELETE access lets this handle mark the file for deletion and rename it.
        UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            traceFailure(L"CreateFileW", error);
            return false;
        }
        file_ = std::move(file);
        path_ = std::move(path);
        // From here on a crash, a kill or a log-off leaves nothing behind; in the instant before,
        // an empty file, which the next save removes. Where the mark does not take, the save
        // goes on and only its own failures delete the file.
        markForDeletion(true);
        return true;
    }
    traceFailure(L"CreateFileW", ERROR_FILE_EXISTS);
    return false;
}

bool TemporaryFile::write(std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min(kChunkBytes, bytes.size() - written);
        DWORD done = 0;
        if (!WriteFile(file_.get(), bytes.data() + written, static_cast<DWORD>(chunk), &done, nullptr)) {
            traceFailure(L"WriteFile");
            return false;
        }
        if (done == 0) return false;
        written += done;
    }
    return true;
}

bool TemporaryFile::flush() {
    if (FlushFileBuffers(file_.get())) return true;
    traceFailure(L"FlushFileBuffers");
    return false;
}

void TemporaryFile::takeOver(const WIN32_FILE_ATTRIBUTE_DATA& old) {
    FILE_BASIC_INFO basic{};
    basic.CreationTime.LowPart = old.ftCreationTime.dwLowDateTime;
    basic.CreationTime.HighPart = static_cast<LONG>(old.ftCreationTime.dwHighDateTime);
    // Zero would leave the attributes as they are.
    const DWORD kept = old.dwFileAttributes & kKeptAttributes;
    basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
    // A picture that lost its attributes is still a whole picture: the save goes on.
    if (!SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic))
        traceFailure(L"SetFileInformationByHandle(FileBasicInfo)");
}

bool TemporaryFile::replace(const std::wstring& target) {
    // The mark comes off first: renamed with it, the new picture would be deleted at the close,
    // and the old one is gone by then. Only the instant between the two calls leaves the file
    // to a kill; the next save to the folder removes it then.
    if (marked_ && !markForDeletion(false)) return false;
    if (!renameOver(file_.get(), target)) {
        traceFailure(L"SetFileInformationByHandle(FileRenameInfo)");
        markForDeletion(true);
        return false;
    }
    renamed_ = true;
    // The bytes were flushed before the rename: a late error at the close changes nothing on
    // the disk, and the new picture has the name already.
    if (!file_.reset()) traceFailure(L"CloseHandle");
    return true;
}

bool TemporaryFile::markForDeletion(bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    if (!SetFileInformationByHandle(file_.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
        traceFailure(L"SetFileInformationByHandle(FileDispositionInfo)");
        return false;
    }
    marked_ = deleted;
    return true;
}

} // namespace moyuan::win32
