/*
 * Replaces the global operator new and delete so that allocations in the program are counted. The
 * array and nothrow forms of new all end in the plain one, so a request is counted once, and each
 * delete goes to free to match malloc. The counters only grow; callers compare two readings.
 */
#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gAllocations{0};
std::atomic<size_t> gBytes{0};
}  // namespace

size_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

size_t allocatedBytes() { return gBytes.load(std::memory_order_relaxed); }

// Every form is replaced, so that nothing allocated here is freed by a
// sanitizer's own operator delete or the other way round.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte but adds 0 to gBytes.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
