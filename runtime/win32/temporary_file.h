// The file a new version of a file is written to before it takes the old one's name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "runtime/win32/scoped_win.h"

namespace moyuan::win32 {

// A fresh file in a folder, open for this process alone, which the system deletes when the
// process ends without having renamed it: it is marked for deletion right after it is made and
// until right before it takes the target's name. What a process ending in one of those two
// instants leaves, the next file made in the folder removes. Its name is short whatever the
// target's is: ~moyuan-<process id>-<counter>.tmp.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Gone unless it became the target.
    ~TemporaryFile();

    // Makes the file in the folder (a full path without a trailing separator), once files of
    // such names that earlier saves left behind and no one holds open are gone.
    bool create(const std::wstring& folder);
    // Appends the bytes.
    bool write(std::span<const std::uint8_t> bytes);
    // Whether the bytes written are on the disk.
    bool flush();
    // Gives the file the attributes and the creation time of the file it is to replace; where
    // that fails, the file goes on without them.
    void takeOver(const WIN32_FILE_ATTRIBUTE_DATA& old);
    // Renames it over the target (a full path in the same folder) in one step; on failure it
    // stays marked for deletion.
    bool replace(const std::wstring& target);

private:
    bool markForDeletion(bool deleted);

    UniqueFile file_;
    std::wstring path_;
    bool marked_ = false;
    bool renamed_ = false;
};

} // namespace moyuan::win32
