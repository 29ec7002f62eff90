#pragma once

// The largest single allocation (operator new) made on this thread while a meter lives.
// This test program replaces operator new for that: anything larger than the meter's
// ceiling is refused with std::bad_alloc, so that a fault that asks for gigabytes shows as
// a failed test and not as a machine out of memory. Allocations of C libraries and of
// QImage (malloc) are not seen. Meters do not nest.

#include <cstddef>

class AllocationMeter {
public:
    explicit AllocationMeter(size_t ceiling);
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    size_t Largest() const { return largest_; }

private:
    friend void* meteredNew(size_t bytes);
    size_t ceiling_;
    size_t largest_ = 0;
};
