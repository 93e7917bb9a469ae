#include "pictures/picture_memory.h"

#include <new>

namespace moyuan {

namespace {

// Takes the new-handler away for its lifetime and puts it back on every path.
class NewHandlerSetAside {
public:
    NewHandlerSetAside() : saved_(std::set_new_handler(nullptr)) {}
    ~NewHandlerSetAside() { std::set_new_handler(saved_); }
    NewHandlerSetAside(const NewHandlerSetAside&) = delete;
    NewHandlerSetAside& operator=(const NewHandlerSetAside&) = delete;

private:
    std::new_handler saved_;
};

// Without a new-handler a failed request throws instead of ending the program.
template <typename Bytes, typename... Allocator>
std::optional<Bytes> tryAllocate(std::uint64_t bytes, const Allocator&... allocator) {
    if (bytes > kLargestObject) return std::nullopt;
    const NewHandlerSetAside noHandler;
    try {
        return Bytes(static_cast<std::size_t>(bytes), allocator...);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<std::uint8_t>> tryAllocatePicture(std::uint64_t bytes) {
    return tryAllocate<std::vector<std::uint8_t>>(bytes);
}

std::optional<PictureBytes> tryAllocatePictureBytes(std::uint64_t bytes, std::shared_ptr<PictureMemory> memory) {
    return tryAllocate<PictureBytes>(bytes, PictureAllocator<std::uint8_t>(std::move(memory)));
}

} // namespace moyuan
