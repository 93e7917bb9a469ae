// The memory a process has committed for itself: heaps, global memory blocks, DIB sections'
// bits and the like. Counted region by region through VirtualQuery, which Wine answers as
// Windows does (Wine's GetProcessMemoryInfo reports PrivateUsage as 0).
#pragma once

#include <windows.h>

#include <cstdint>

namespace moyuan::testing_support {

inline std::uint64_t committedPrivateBytes() {
    std::uint64_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    const auto* at = static_cast<const std::uint8_t*>(nullptr);
    while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const auto* next = static_cast<const std::uint8_t*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

} // namespace moyuan::testing_support
