// std::allocator, except that an element made without a value is left as it comes (default-
// initialised): a vector of bytes grows without being zero-filled, and whoever sizes one
// writes every byte before anything reads it. Platform-neutral.
#pragma once

#include <memory>
#include <new>
#include <utility>

namespace moyuan {

template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;

    UninitializedAllocator() noexcept = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
bool operator==(const UninitializedAllocator<T>&, const UninitializedAllocator<U>&) noexcept {
    return true;
}

} // namespace moyuan
