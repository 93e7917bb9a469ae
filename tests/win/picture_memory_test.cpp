// Picture memory that the heap really refuses, with a new-handler installed as the program
// installs its fatal one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <windows.h>

#include "pictures/picture_memory.h"

namespace {

// Counts its calls and fails the request, as a handler that cannot free anything must.
int handlerCalls = 0;
void countingHandler() {
    ++handlerCalls;
    throw std::bad_alloc();
}

class NewHandlerScope {
public:
    explicit NewHandlerScope(std::new_handler handler) : saved_(std::set_new_handler(handler)) {}
    ~NewHandlerScope() { std::set_new_handler(saved_); }
    NewHandlerScope(const NewHandlerScope&) = delete;
    NewHandlerScope& operator=(const NewHandlerScope&) = delete;

private:
    std::new_handler saved_;
};

// Takes every range of free addresses from `size` on, as when a 32-bit process has used up
// its address space: no request of that size can be met while it lives. (Asked of the system
// itself, which knows of ranges that a walk with VirtualQuery does not show under Wine.)
class AddressSpaceTaken {
public:
    explicit AddressSpaceTaken(std::size_t size) {
        for (std::size_t step = std::size_t{1} << 30; step >= size; step /= 2)
            while (void* taken = VirtualAlloc(nullptr, step, MEM_RESERVE, PAGE_NOACCESS)) taken_.push_back(taken);
    }
    ~AddressSpaceTaken() {
        for (void* range : taken_) VirtualFree(range, 0, MEM_RELEASE);
    }
    AddressSpaceTaken(const AddressSpaceTaken&) = delete;
    AddressSpaceTaken& operator=(const AddressSpaceTaken&) = delete;

private:
    std::vector<void*> taken_;
};

// A request the heap must refuse. On a 64-bit build: within what one object may be, far
// beyond any real address space. On a 32-bit build the whole address space may be real, so
// the test takes every free range of half the size first.
constexpr std::uint64_t kUnobtainable = sizeof(void*) == 8 ? std::uint64_t{1} << 62 : std::uint64_t{512} << 20;

TEST(PictureMemory, WhatTheHeapRefusesIsNothingAndTheNewHandlerIsNotCalled) {
    const NewHandlerScope scope(countingHandler);
    handlerCalls = 0;
    std::optional<AddressSpaceTaken> taken;
    if (sizeof(void*) == 4) {
        taken.emplace(static_cast<std::size_t>(kUnobtainable / 2));
        ASSERT_EQ(VirtualAlloc(nullptr, static_cast<std::size_t>(kUnobtainable / 2), MEM_RESERVE, PAGE_NOACCESS), nullptr);
    }

    EXPECT_FALSE(moyuan::tryAllocatePicture(kUnobtainable));
    EXPECT_FALSE(moyuan::tryAllocatePictureBytes(kUnobtainable)) << "picture bytes, not zero-filled";
    const auto memory = std::make_shared<moyuan::PictureMemory>();
    EXPECT_FALSE(moyuan::tryAllocatePictureBytes(kUnobtainable, memory)) << "from a picture memory";
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(std::get_new_handler(), &countingHandler) << "the handler is back in place";

    // The same request through an ordinary allocation does reach the handler.
    EXPECT_THROW(std::vector<std::uint8_t>(static_cast<std::size_t>(kUnobtainable)), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 1);
    taken.reset();

    // What the heap can give is given, zeroed.
    const auto picture = moyuan::tryAllocatePicture(6'220'854);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), 6'220'854u);
    EXPECT_TRUE(std::all_of(picture->begin(), picture->end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(PictureMemory, SizesBeyondTheAddressSpaceAreRefusedBeforeAnyRequest) {
    const NewHandlerScope scope(countingHandler);
    handlerCalls = 0;
    EXPECT_FALSE(moyuan::tryAllocatePicture(moyuan::kLargestObject + 1));
    EXPECT_FALSE(moyuan::tryAllocatePicture(UINT64_MAX));
    EXPECT_FALSE(moyuan::tryAllocatePictureBytes(moyuan::kLargestObject + 1));
    EXPECT_FALSE(moyuan::tryAllocatePictureBytes(UINT64_MAX));
    EXPECT_EQ(handlerCalls, 0);
}

} // namespace
