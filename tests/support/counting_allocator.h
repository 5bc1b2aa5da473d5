// Counts every operator new of the program whose sources include counting_allocator.cpp
// (one per program: it replaces the global operator new and delete), so that a test or a
// benchmark can see the peak of live bytes that the code under it reached, and can make
// allocations above a size fail to prove what happens when memory runs out. Memory from
// malloc and calloc is not counted.
#pragma once

#include <cstddef>

namespace orvalen::test {

// The most bytes that were live at once since it was made, beyond those live then.
class PeakMeter {
 public:
  PeakMeter();
  std::size_t Extra() const;

 private:
  std::size_t m_base;
};

// While it lives, any single allocation larger than `bytes` fails with std::bad_alloc.
class AllocationCeiling {
 public:
  explicit AllocationCeiling(std::size_t bytes);
  ~AllocationCeiling();
  AllocationCeiling(const AllocationCeiling&) = delete;
  AllocationCeiling& operator=(const AllocationCeiling&) = delete;
};

}  // namespace orvalen::test
