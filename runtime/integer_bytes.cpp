#include "runtime/form_runtime.h"
#include "pictures/little_endian.h"

namespace moyuan {

std::vector<std::uint8_t> integerToBytes(std::int32_t value) {
    std::vector<std::uint8_t> bytes(4);
    writeLe32(bytes.data(), static_cast<std::uint32_t>(value));
    return bytes;
}

std::int32_t bytesToInteger(std::span<const std::uint8_t> bytes) {
    std::uint8_t four[4]{};
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) four[i] = bytes[i];
    return readLeSigned32(four);
}

} // namespace moyuan
