#include "pictures/picture_allocator.h"

#include <cstdint>

namespace moyuan {

namespace {

// Each block starts with its size, in a header as large as the alignment that operator new
// gives, so the bytes behind it keep that alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                : sizeof(std::size_t);

std::size_t capacityOf(void* block) {
    return *reinterpret_cast<std::size_t*>(static_cast<std::uint8_t*>(block) - kHeader);
}

void* newBlock(std::size_t capacity) {
    if (capacity > static_cast<std::size_t>(-1) - kHeader) throw std::bad_alloc();
    auto* start = static_cast<std::uint8_t*>(::operator new(capacity + kHeader));
    *reinterpret_cast<std::size_t*>(start) = capacity;
    return start + kHeader;
}

void freeBlock(void* block) {
    if (block) ::operator delete(static_cast<std::uint8_t*>(block) - kHeader);
}

} // namespace

PictureMemory::~PictureMemory() { freeBlock(kept_); }

void* PictureMemory::take(std::size_t bytes) {
    // The kept block serves when it is large enough and not more than twice as large.
    if (kept_ && capacityOf(kept_) >= bytes && capacityOf(kept_) / 2 <= bytes) {
        void* block = kept_;
        kept_ = nullptr;
        return block;
    }
    freeBlock(kept_); // too small or too large: it goes before a new one is asked for
    kept_ = nullptr;
    // Room for a quarter more: pages that are never written cost nothing. When that much
    // cannot be had, the exact size may still be.
    const std::size_t roomy = bytes + bytes / 4 >= bytes ? bytes + bytes / 4 : bytes;
    if (roomy > bytes) {
        try {
            return newBlock(roomy);
        } catch (const std::bad_alloc&) {
        }
    }
    return newBlock(bytes);
}

void PictureMemory::giveBack(void* block) noexcept {
    freeBlock(kept_);
    kept_ = block;
}

} // namespace moyuan
