// The allocator of picture bytes. It leaves new bytes as they come (a picture is not zero-
// filled before its rows are written: whoever sizes one writes every byte), and it can take
// its blocks from a PictureMemory, which keeps the block of the last picture given back for
// the next one. Platform-neutral.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace moyuan {

// Memory for pictures that one source makes one after another (a drawing panel's, on every
// move of a drag, each released before the next is made). Written for the first time, new
// memory costs the system a page fault and a page of zeros every 4 KB, about as much as
// writing the pixels twice; so the block of the picture given back last is kept and the next
// picture of about its size goes into it. A new block has room for a picture a quarter
// larger, for a selection that grows. At most one block is kept; it goes with the memory,
// which lives as long as its source and every picture taken from it.
class PictureMemory {
public:
    PictureMemory() = default;
    ~PictureMemory();
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // A block of at least `bytes`. Throws std::bad_alloc when no block can be had.
    void* take(std::size_t bytes);
    // The block goes back: it is kept for the next picture, and the one kept before goes.
    void giveBack(void* block) noexcept;

private:
    void* kept_ = nullptr;
};

template <typename T>
class PictureAllocator {
public:
    using value_type = T;
    // A picture's memory goes along with its bytes when it is moved or swapped; a copy takes
    // plain memory.
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    // Plain memory from the heap.
    PictureAllocator() noexcept = default;
    // Blocks from that memory.
    explicit PictureAllocator(std::shared_ptr<PictureMemory> memory) noexcept : memory_(std::move(memory)) {}
    template <typename U>
    PictureAllocator(const PictureAllocator<U>& other) noexcept : memory_(other.memory()) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(memory_ ? memory_->take(n * sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept {
        if (memory_) memory_->giveBack(p);
        else ::operator delete(p);
    }

    // An element made without a value is left as it comes (default-initialised).
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    PictureAllocator select_on_container_copy_construction() const noexcept { return {}; }

    const std::shared_ptr<PictureMemory>& memory() const noexcept { return memory_; }

    template <typename U>
    bool operator==(const PictureAllocator<U>& other) const noexcept {
        return memory_ == other.memory();
    }

private:
    std::shared_ptr<PictureMemory> memory_;
};

} // namespace moyuan
