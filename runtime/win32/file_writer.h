// Writing a whole file so that a failure never leaves a partial one behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace moyuan::win32 {

// Writes the bytes to the file so that its name always holds a whole file, the old one or the
// new one: they go to a temporary file in the same folder (exclusive access while open, deleted
// by the system if the process ends first, or else by the next write to the folder), are
// flushed, and the temporary file is then renamed over the target in one step. The new file keeps the old one's attributes and creation
// time. A read-only target, a folder and a file open elsewhere are never replaced. On any
// failure the old file is untouched, no temporary file remains, and the result is false. An
// empty name is a failure. Relative names resolve against the current directory.
bool writeFileSafely(const std::wstring& fileName, std::span<const std::uint8_t> bytes);

// Failures to stage on purpose, so that tests can reach the paths that real disks rarely take.
struct WriteFaults {
    // Writing to the temporary file fails as soon as this many bytes are in it and more are to
    // come.
    std::size_t failAfterBytes = SIZE_MAX;
    // Called once the bytes are flushed, right before the rename; the write fails when it
    // returns false.
    std::function<bool()> beforeRename;
};

// The same, with the given faults staged (none when `faults` is null).
bool writeFileSafely(const std::wstring& fileName, std::span<const std::uint8_t> bytes,
                     const WriteFaults* faults);

} // namespace moyuan::win32
