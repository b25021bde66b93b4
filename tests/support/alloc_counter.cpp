#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gAllocations{0};
std::atomic<size_t> gBytes{0};
}  // namespace

size_t allocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

size_t allocatedBytes() {
    return gBytes.load(std::memory_order_relaxed);
}

// Replacing the plain forms is enough: the array and nothrow forms of the
// standard library forward to them.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
