// What a display of fewer colours makes of a colour: on a display of 15 or 16 bits each channel
// keeps only its top bits, so what the screen shows of a 24-bit pixel (read back in 24 bits)
// follows from three maps of 256 values, asked of GDI once.
#pragma once

#include <optional>

#include "pictures/pixel_packing.h"

namespace moyuan::win32 {

// The display's maps, from a ramp of each channel drawn as the display shows it and read back
// as a snapshot reads the screen. Nothing where the display shows every colour (24 or 32
// bits), maps colours through a palette, or where a colour's channels do not each go their
// own way.
std::optional<ChannelMaps> displayChannelMaps();

} // namespace moyuan::win32
