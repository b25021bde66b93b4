// Counts heap allocations made through operator new in this test binary, so
// tests can check that a frame-path call allocates nothing:
//   const size_t before = allocationCount();  call();  EXPECT_EQ(allocationCount(), before);
#pragma once

#include <cstddef>

// Number of allocations so far.
size_t allocationCount();
// Bytes requested by those allocations, in total.
size_t allocatedBytes();
