/*
 * Replaces the global operator new and delete so each allocation on a thread passes through
 * meteredNew, which finds the thread's meter through a thread-local pointer set by the meter's
 * constructor. Memory comes from malloc, so every delete frees it with std::free.
 */
#include "allocationmeter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local AllocationMeter* watching = nullptr;
} // namespace

AllocationMeter::AllocationMeter(size_t ceiling) : ceiling_(ceiling) {
    watching = this;
}

// Clears rather than restores, so a meter made inside another leaves the outer one unwatched.
AllocationMeter::~AllocationMeter() {
    watching = nullptr;
}

void* meteredNew(size_t bytes) {
    if (AllocationMeter* meter = watching) {
        // The size is recorded before the ceiling check, so a refused request still shows in
        // Largest.
        if (bytes > meter->largest_)
            meter->largest_ = bytes;
        if (bytes > meter->ceiling_)
            throw std::bad_alloc();
    }
    // malloc(0) may return null; asking for one byte keeps a zero-size new from throwing.
    if (void* p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(size_t bytes) {
    return meteredNew(bytes);
}

void* operator new[](size_t bytes) {
    return meteredNew(bytes);
}

// The forms that return null in place of throwing are replaced too: their memory is given
// back through the plain operator delete, which must free what they took.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return meteredNew(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return meteredNew(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
