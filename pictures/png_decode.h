// Reading PNG files through libpng: any colour type and bit depth it reads, interlaced or
// not, as 8-bit RGBA. libpng and the jumps it makes on an error stay inside png_decode.cpp,
// so no other file meets a longjmp. Internal to the picture decoder; callers use
// picture_decode.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pictures/picture_decode.h"

namespace moyuan {

// The bytes start with the full eight-byte PNG signature.
bool isPng(std::span<const std::uint8_t> bytes);

// The picture, or nothing on any error, on a size a control cannot hold or on a header that
// claims more pixels than the file's bytes could inflate to.
std::optional<Image> decodePng(std::span<const std::uint8_t> bytes);

} // namespace moyuan
