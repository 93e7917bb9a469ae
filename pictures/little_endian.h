// Little-endian numbers in bytes, as BMP headers and the form's property bytes hold them.
#pragma once

#include <cstdint>

namespace moyuan {

inline std::uint32_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

inline std::uint32_t readLe32(const std::uint8_t* p) { return readLe16(p) | readLe16(p + 2) << 16; }

// A signed field (a BMP's width and height, a cursor code): two's complement.
inline std::int32_t readLeSigned32(const std::uint8_t* p) { return static_cast<std::int32_t>(readLe32(p)); }

inline void writeLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void writeLe32(std::uint8_t* p, std::uint32_t v) {
    writeLe16(p, static_cast<std::uint16_t>(v));
    writeLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

} // namespace moyuan
