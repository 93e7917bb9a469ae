// The test build's allocation limit, linked only into the test build of the executable: with
// MOYUAN_TEST_ALLOCATION_LIMIT set to a number of bytes, every request of the program's own
// for more than that fails as if the heap were exhausted, so the end-to-end tests can watch
// what the program does when memory runs out.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uint64_t kNoLimit = UINT64_MAX;

std::uint64_t readLimit() {
    wchar_t text[32];
    const DWORD n = GetEnvironmentVariableW(L"MOYUAN_TEST_ALLOCATION_LIMIT", text, 32);
    if (n == 0 || n >= 32) return kNoLimit;
    std::uint64_t limit = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return kNoLimit;
        limit = limit * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    }
    return limit;
}

std::uint64_t allocationLimit() {
    static const std::uint64_t limit = readLimit();
    return limit;
}

} // namespace

// Stands in for the C++ library's allocation function and behaves like it: when a request
// fails, the new-handler runs and the request is tried again; without a handler it throws.
void* operator new(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (size <= allocationLimit()) {
            if (void* memory = std::malloc(size)) return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
