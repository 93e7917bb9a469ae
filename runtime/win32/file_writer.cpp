#include "runtime/win32/file_writer.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Temporary names left behind by other processes are skipped, up to this many.
constexpr int kNameAttempts = 64;

std::atomic<unsigned> temporaryCounter{0};

std::optional<std::wstring> fullPathOf(const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::nullopt;
    full.resize(length);
    return full;
}

// The long form of a full path: the temporary name is longer than the target's and must not
// fail where the target's own name would not.
std::wstring longForm(const std::wstring& full) {
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// What a replaced file passes on to the new one beyond its bytes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The file a write is going to replace, as it is found before anything is made.
struct OldFile {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;

    static OldFile at(const std::wstring& path) { return {GetFileAttributesW(path.c_str())}; }
    bool exists() const { return attributes != INVALID_FILE_ATTRIBUTES; }
    // Windows refuses to replace a read-only file, but not every system that runs this
    // program does (Wine running as root renames over it): the writer asks for itself.
    bool readOnly() const { return exists() && (attributes & FILE_ATTRIBUTE_READONLY); }
    bool folder() const { return exists() && (attributes & FILE_ATTRIBUTE_DIRECTORY); }
};

// Whether the old file could go now: nobody holds it open without letting it be deleted.
bool freeToReplace(const std::wstring& path) {
    UniqueFile probe(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(probe);
}

// A temporary file this call created: deleted when the scope ends, unless it became the target.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        file_.reset();
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }

    // Creates a fresh file beside the target, for this process alone.
    bool create(const std::wstring& target) {
        const std::wstring stem = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".";
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::wstring path = stem + std::to_wstring(temporaryCounter.fetch_add(1)) + L".tmp";
            UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file) {
                file_ = std::move(file);
                path_ = std::move(path);
                return true;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
        }
        return false;
    }

    bool write(std::span<const std::uint8_t> bytes, const WriteFaults* faults) {
        std::size_t written = 0;
        while (written < bytes.size()) {
            std::size_t chunk = std::min(kChunkBytes, bytes.size() - written);
            if (faults) {
                if (written >= faults->failAfterBytes) return false;
                chunk = std::min(chunk, faults->failAfterBytes - written);
            }
            DWORD done = 0;
            if (!WriteFile(file_.get(), bytes.data() + written, static_cast<DWORD>(chunk), &done, nullptr) ||
                done == 0)
                return false;
            written += done;
        }
        return true;
    }

    // Flushed and closed; a failure of either means the bytes may not be on the disk.
    bool finish() {
        const bool flushed = FlushFileBuffers(file_.get()) != FALSE;
        return file_.reset() && flushed;
    }

    bool replace(const std::wstring& target) {
        // Looked at again right before it goes: the old file may have changed meanwhile.
        const OldFile old = OldFile::at(target);
        if (old.readOnly() || old.folder()) return false;
        // ReplaceFileW keeps what the old file had beyond its bytes: its attributes, its
        // access rights, its creation time. Where it does not work (a file system without
        // the support, or the old file gone in the attempt) a rename does it, and the
        // attributes are passed on here.
        const bool replaced = old.exists() && ReplaceFileW(target.c_str(), path_.c_str(), nullptr,
                                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!replaced &&
            !MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
        path_.clear();
        if (old.exists()) {
            const DWORD now = GetFileAttributesW(target.c_str());
            const DWORD kept = old.attributes & kKeptAttributes;
            if (now != INVALID_FILE_ATTRIBUTES && (now & kKeptAttributes) != kept)
                SetFileAttributesW(target.c_str(), (now & ~kKeptAttributes) | kept);
        }
        return true;
    }

private:
    UniqueFile file_;
    std::wstring path_;
};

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
    const OldFile old = OldFile::at(target);
    if (old.readOnly() || old.folder() || (old.exists() && !freeToReplace(target))) return false;
    TemporaryFile temporary;
    return temporary.create(target) && temporary.write(bytes, faults) && temporary.finish() &&
           temporary.replace(target);
}

} // namespace moyuan::win32
