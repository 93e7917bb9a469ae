// Writing a file safely, in a folder of each test's own under the temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/win32/file_writer.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/wide_text.h"

namespace moyuan::win32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMiB = std::size_t{1} << 20;

Bytes pattern(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed * 7 + (i >> 8));
    return bytes;
}

UniqueFindHandle findFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    return UniqueFindHandle(FindFirstFileW(pattern.c_str(), &data));
}

bool isDots(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

// The names in a folder, sorted.
std::vector<std::wstring> namesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find = findFirst(folder + L"\\*", data);
    if (!find) return names;
    do {
        if (!isDots(data.cFileName)) names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(const std::wstring& name) {
    // In the long form: a test's files may lie deeper than the classic 260 characters.
    const std::wstring folder = name.starts_with(L"\\\\?\\") ? name : L"\\\\?\\" + name;
    WIN32_FIND_DATAW data{};
    if (UniqueFindHandle find = findFirst(folder + L"\\*", data)) {
        do {
            if (isDots(data.cFileName)) continue;
            const std::wstring path = folder + L"\\" + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find.get(), &data));
    }
    RemoveDirectoryW(folder.c_str());
}

std::optional<Bytes> readAll(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kMiB));
        if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0) return std::nullopt;
        done += got;
    }
    return bytes;
}

// Writes a file the plain way, to set up an old file.
void put(const std::wstring& path, const Bytes& bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(written, bytes.size());
    ASSERT_TRUE(file.reset());
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A fresh folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        static unsigned counter = 0;
        path_ = tempBase() + L"moyuan_writer_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(counter++);
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
    }
    // A folder of this name, made anew: a test that runs again in a child process finds the
    // same one there.
    explicit TempFolder(const std::wstring& name) : path_(tempBase() + name) {
        removeTree(path_);
        created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { removeTree(path_); }

    bool created() const { return created_; }
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::vector<std::wstring> names() const { return namesIn(path_); }

private:
    static std::wstring tempBase() {
        wchar_t base[MAX_PATH + 1]{};
        GetTempPathW(MAX_PATH + 1, base);
        return base;
    }

    std::wstring path_;
    bool created_ = false;
};

// Makes a folder the current directory and puts the previous one back.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        previous_.resize(needed);
        previous_.resize(GetCurrentDirectoryW(needed, previous_.data()));
        changed_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    ~CurrentDirectory() { SetCurrentDirectoryW(previous_.c_str()); }
    bool changed() const { return changed_; }

private:
    std::wstring previous_;
    bool changed_ = false;
};

using Names = std::vector<std::wstring>;

TEST(FileWriterTest, WritesExactlyTheBytesAndLeavesOnlyTheTarget) {
    struct Case {
        const char* name;
        std::wstring fileName;
        std::optional<Bytes> old;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a new file", L"new.bin", std::nullopt, pattern(100, 1)},
        {"replacing a longer file", L"old.bin", pattern(5000, 2), pattern(10, 3)},
        {"replacing a shorter file", L"old.bin", pattern(3, 4), pattern(4000, 5)},
        {"empty bytes over an old file", L"empty.bin", pattern(50, 6), {}},
        {"empty bytes as a new file", L"empty.bin", std::nullopt, {}},
        {"several write chunks", L"big.bin", std::nullopt, pattern(3 * kMiB + 17, 7)},
        {"a Chinese name", L"图片.jpg", std::nullopt, pattern(64, 8)},
        {"a Chinese name over an old file", L"图片二.jpg", pattern(64, 9), pattern(65, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(folder.created());
        const std::wstring target = folder / c.fileName;
        if (c.old) put(target, *c.old);

        EXPECT_TRUE(writeFileSafely(target, c.bytes));
        EXPECT_EQ(readAll(target), c.bytes);
        EXPECT_EQ(folder.names(), Names{c.fileName}) << "only the target, under its exact name";
    }
}

TEST(FileWriterTest, NameJustShortOfThePathLimitIsWritten) {
    // The temporary file must not fail where the target's own name works.
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    const std::size_t room = MAX_PATH - 1 - (folder.path().size() + 1);
    ASSERT_GT(room, 20u);
    const std::wstring name = std::wstring(room - 4, L'n') + L".jpg";
    const std::wstring target = folder / name;
    ASSERT_EQ(target.size(), MAX_PATH - 1u);
    put(target, pattern(7, 1));
    ASSERT_TRUE(exists(target)) << "the plain name itself is usable";

    const Bytes bytes = pattern(70, 2);
    EXPECT_TRUE(writeFileSafely(target, bytes));
    EXPECT_EQ(readAll(target), bytes);
    EXPECT_EQ(folder.names(), Names{name});
}

TEST(FileWriterTest, NamesWindowsCanHoldAreWritten) {
    struct Case {
        const char* name;
        std::wstring subfolders, fileName;
    };
    // A file name of 255 characters is the longest Windows holds; paths past the classic 260
    // are fine with it.
    const std::wstring longest = std::wstring(251, L'n') + L".jpg";
    const Case cases[] = {
        {"a name of 255 characters", L"", longest},
        {"a name of 255 characters in a deep folder", std::wstring(120, L'd') + L"\\" + std::wstring(120, L'e'),
         longest},
        {"a name of 254 characters, a picture name of 250", L"", std::wstring(250, L'p') + L".jpg"},
    };
    for (const Case& c : cases) {
        for (const bool hadOld : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hadOld ? ", over an old file" : ", as a new file"));
            TempFolder folder;
            ASSERT_TRUE(folder.created());
            std::wstring at = L"\\\\?\\" + folder.path();
            if (!c.subfolders.empty()) {
                at += L"\\" + c.subfolders.substr(0, c.subfolders.find(L'\\'));
                ASSERT_TRUE(CreateDirectoryW(at.c_str(), nullptr));
                at = L"\\\\?\\" + folder.path() + L"\\" + c.subfolders;
                ASSERT_TRUE(CreateDirectoryW(at.c_str(), nullptr));
            }
            // Named the usual way, without the long-path prefix.
            const std::wstring target = at.substr(4) + L"\\" + c.fileName;
            if (hadOld) put(L"\\\\?\\" + target, pattern(9, 1));

            const Bytes bytes = pattern(5000, 2);
            EXPECT_TRUE(writeFileSafely(target, bytes));
            EXPECT_EQ(readAll(L"\\\\?\\" + target), bytes);
            EXPECT_EQ(namesIn(L"\\\\?\\" + at.substr(4)), Names{c.fileName});
        }
    }
}

// The replace on its own: what a fault right before the rename leaves, whether the write
// fails there or the process dies there.
class ReplaceStepTest : public ::testing::TestWithParam<bool> {
protected:
    // Whether the folder holds the old file, if there was one, and one temporary file beside
    // it, named shortly whatever the target's name: the moment of the fault is the one wanted.
    static bool temporaryBeside(const TempFolder& folder, const std::wstring& fileName, bool hadOld) {
        const Names names = folder.names();
        const auto temporary = std::find_if(names.begin(), names.end(),
                                            [&](const std::wstring& name) { return name != fileName; });
        return names.size() == (hadOld ? 2u : 1u) && temporary != names.end() && temporary->size() <= 40 &&
               temporary->ends_with(L".tmp");
    }
};

TEST_P(ReplaceStepTest, FailureBeforeTheRenameLeavesTheOldFileAndNoTemporaryFile) {
    const bool hadOld = GetParam();
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    const std::wstring fileName = std::wstring(250, L'r') + L".jpg";
    const std::wstring target = folder / fileName;
    const Bytes old = pattern(3000, 1);
    if (hadOld) put(target, old);

    bool reached = false;
    WriteFaults faults;
    faults.beforeRename = [&] {
        reached = true;
        EXPECT_TRUE(temporaryBeside(folder, fileName, hadOld));
        return false;
    };
    EXPECT_FALSE(writeFileSafely(target, pattern(2 * kMiB + 3, 2), &faults));
    EXPECT_TRUE(reached);
    EXPECT_EQ(folder.names(), hadOld ? Names{fileName} : Names{});
    EXPECT_EQ(readAll(target), hadOld ? std::optional<Bytes>(old) : std::nullopt);
}

TEST_P(ReplaceStepTest, ProcessEndedBeforeTheRenameLeavesTheOldFileAndNoTemporaryFile) {
    const bool hadOld = GetParam();
    // The write runs again in a child process, which ends abruptly, as a kill ends it: the
    // folder must be the one the child writes to.
    TempFolder folder(std::wstring(L"moyuan_writer_killed_") + (hadOld ? L"old_" : L"new_") +
                      std::to_wstring(sizeof(void*) * 8));
    ASSERT_TRUE(folder.created());
    const std::wstring fileName = L"被打断.jpg";
    const std::wstring target = folder / fileName;
    const Bytes old = pattern(3000, 3);
    if (hadOld) put(target, old);

    constexpr UINT kKilled = 77, kKilledElsewhere = 78;
    WriteFaults faults;
    faults.beforeRename = [&] {
        TerminateProcess(GetCurrentProcess(), temporaryBeside(folder, fileName, hadOld) ? kKilled : kKilledElsewhere);
        return true;
    };
    EXPECT_EXIT(writeFileSafely(target, pattern(2 * kMiB + 3, 4), &faults), ::testing::ExitedWithCode(kKilled), "");
    EXPECT_EQ(folder.names(), hadOld ? Names{fileName} : Names{}) << "the system deleted the temporary file";
    EXPECT_EQ(readAll(target), hadOld ? std::optional<Bytes>(old) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(OverAnOldFileOrNot, ReplaceStepTest, ::testing::Bool());

TEST(FileWriterTest, RelativeNamesResolveAgainstTheCurrentDirectory) {
    struct Case {
        std::wstring relative, landsAt;
    };
    const Case cases[] = {
        {L"plain.bin", L"plain.bin"},
        {L".\\dotted.bin", L"dotted.bin"},
        {L"sub\\深处.bin", L"sub\\深处.bin"},
        {L"sub\\..\\back.bin", L"back.bin"},
        {L"sub/forward.bin", L"sub\\forward.bin"},
    };
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    ASSERT_TRUE(CreateDirectoryW((folder / L"sub").c_str(), nullptr));
    CurrentDirectory here(folder.path());
    ASSERT_TRUE(here.changed());
    unsigned seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.relative));
        const Bytes bytes = pattern(33, ++seed);
        EXPECT_TRUE(writeFileSafely(c.relative, bytes));
        EXPECT_EQ(readAll(folder / c.landsAt), bytes);
    }
    EXPECT_EQ(folder.names(), (Names{L"back.bin", L"dotted.bin", L"plain.bin", L"sub"}));
    EXPECT_EQ(namesIn(folder / L"sub"), (Names{L"forward.bin", L"深处.bin"}));
}

TEST(FileWriterTest, FailurePartWayLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::size_t size, failAfter;
        bool succeeds;
    };
    const Case cases[] = {
        {"before the first byte", 100, 0, false},
        {"after one byte", 100, 1, false},
        {"one byte short", 100, 99, false},
        {"in the second chunk", 2 * kMiB + 5, kMiB + 3, false},
        {"a limit the bytes never reach", 100, 100, true},
    };
    for (const Case& c : cases) {
        for (const bool hadOld : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (hadOld ? ", over an old file" : ", as a new file"));
            TempFolder folder;
            ASSERT_TRUE(folder.created());
            const std::wstring target = folder / L"图片.jpg";
            const Bytes old = pattern(300, 1), bytes = pattern(c.size, 2);
            if (hadOld) put(target, old);

            WriteFaults faults;
            faults.failAfterBytes = c.failAfter;
            EXPECT_EQ(writeFileSafely(target, bytes, &faults), c.succeeds);
            if (c.succeeds) {
                EXPECT_EQ(readAll(target), bytes);
            } else if (hadOld) {
                EXPECT_EQ(readAll(target), old);
            } else {
                EXPECT_FALSE(exists(target));
            }
            EXPECT_EQ(folder.names(), (c.succeeds || hadOld) ? Names{L"图片.jpg"} : Names{});
        }
    }
}

TEST(FileWriterTest, ALeftoverOfAKilledSaveGoesAtTheNextSaveToItsFolderAndNothingElseDoes) {
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    // What a save killed right after making its file, or between the file's deletion mark coming
    // off and the rename, leaves.
    const Names leftovers = {L"~moyuan-1-0.tmp", L"~moyuan-4294967295-17.tmp"};
    // Names of no temporary file this program makes, and one of its names held open by a save
    // that is still running.
    const Names kept = {L"big.jpg.528.0.tmp", L"~moyuan-1-0.tmp.bak", L"~moyuan--0.tmp", L"~moyuan-1-.tmp",
                        L"~moyuan-x-0.tmp", L"moyuan-1-0.tmp", L"~moyuan-1-0.txt", L"~moyuan-2-3-4.tmp"};
    const std::wstring running = L"~moyuan-2-5.tmp";
    for (const std::wstring& name : leftovers) put(folder / name, pattern(100, 1));
    for (const std::wstring& name : kept) put(folder / name, pattern(100, 2));
    put(folder / running, pattern(100, 3));
    ASSERT_TRUE(CreateDirectoryW((folder / L"~moyuan-3-0.tmp").c_str(), nullptr));
    UniqueFile held(CreateFileW((folder / running).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    EXPECT_TRUE(writeFileSafely(folder / L"picture.jpg", pattern(50, 4)));
    Names expected = kept;
    expected.insert(expected.end(), {running, L"~moyuan-3-0.tmp", L"picture.jpg"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.names(), expected);
    for (const std::wstring& name : kept) EXPECT_EQ(readAll(folder / name), pattern(100, 2));
}

TEST(FileWriterTest, FolderThatDoesNotExistFailsAndCreatesNothing) {
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    for (const std::wstring& name : {folder / L"missing\\a.bin", folder / L"missing\\deeper\\b.bin"}) {
        EXPECT_FALSE(writeFileSafely(name, pattern(10, 1)));
    }
    EXPECT_EQ(folder.names(), Names{});
}

TEST(FileWriterTest, TargetOpenElsewhereFailsAndStaysIntact) {
    struct Case {
        const char* name;
        DWORD access, sharing;
    };
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const Case cases[] = {
        {"read, shared with nobody", GENERIC_READ, 0},
        {"read and write, shared with nobody", GENERIC_READ | GENERIC_WRITE, 0},
        // Found free to go, and written: the rename itself is refused.
        {"read, shared with everyone", GENERIC_READ, kShareAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_TRUE(folder.created());
        const std::wstring target = folder / L"held.bin";
        const Bytes old = pattern(200, 3);
        put(target, old);
        {
            UniqueFile held(CreateFileW(target.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held);
            EXPECT_FALSE(writeFileSafely(target, pattern(10, 4)));
            EXPECT_EQ(folder.names(), Names{L"held.bin"}) << "no temporary file remains";
        }
        EXPECT_EQ(readAll(target), old);
    }
}

DWORD attributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

TEST(FileWriterTest, ReadOnlyPictureIsNeverReplaced) {
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    const std::wstring target = folder / L"只读.jpg";
    const Bytes old = pattern(400, 5);
    put(target, old);
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(writeFileSafely(target, pattern(1000, 6)));
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(folder.names(), Names{L"只读.jpg"}) << "no temporary file remains";
    EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_READONLY);

    // Once it may be written again, it is replaced.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(writeFileSafely(target, pattern(1000, 6)));
    EXPECT_EQ(readAll(target), pattern(1000, 6));
}

TEST(FileWriterTest, ReplacedPictureKeepsItsAttributes) {
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    const std::wstring target = folder / L"hidden.jpg";
    put(target, pattern(100, 1));
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN) << "the file system keeps no such attribute";

    EXPECT_TRUE(writeFileSafely(target, pattern(200, 2)));
    EXPECT_EQ(readAll(target), pattern(200, 2));
    EXPECT_TRUE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(folder.names(), Names{L"hidden.jpg"});
}

TEST(FileWriterTest, NamesThatAreNoFileFail) {
    TempFolder folder;
    ASSERT_TRUE(folder.created());
    ASSERT_TRUE(CreateDirectoryW((folder / L"adir").c_str(), nullptr));
    put(folder / L"adir\\inside.bin", pattern(5, 1));
    const std::wstring cases[] = {
        L"",
        folder.path() + L"\\",
        folder / L"adir",
        folder / L"adir\\",
    };
    for (const std::wstring& name : cases) {
        SCOPED_TRACE(wideToUtf8(name));
        EXPECT_FALSE(writeFileSafely(name, pattern(10, 2)));
        EXPECT_EQ(folder.names(), Names{L"adir"});
        const DWORD attributes = GetFileAttributesW((folder / L"adir").c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_EQ(readAll(folder / L"adir\\inside.bin"), pattern(5, 1));
    }
}

} // namespace
} // namespace moyuan::win32
