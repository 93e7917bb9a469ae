// Memory for pictures. A picture's buffer can be large (a screen's worth, or whatever size a
// picture file claims), so not getting it is no fatal error, unlike every other allocation of
// the program: the caller is told and goes on with the empty picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pictures/picture_bytes.h"

namespace moyuan {

// The largest single object this build's address space holds: 2 GB - 1 on the 32-bit build.
inline constexpr std::uint64_t kLargestObject = static_cast<std::uint64_t>(PTRDIFF_MAX);

// That many zero bytes, or nothing when no object of that size fits the address space or the
// memory cannot be had. The new-handler, which makes every other failed allocation fatal, is
// set aside for this one request (the program has one thread, so no other allocation meets the
// gap).
std::optional<std::vector<std::uint8_t>> tryAllocatePicture(std::uint64_t bytes);

// The same for picture bytes, which are not zero-filled: the caller writes every byte. With a
// picture memory, the block comes from there (see PictureMemory).
std::optional<PictureBytes> tryAllocatePictureBytes(std::uint64_t bytes,
                                                    std::shared_ptr<PictureMemory> memory = nullptr);

} // namespace moyuan
