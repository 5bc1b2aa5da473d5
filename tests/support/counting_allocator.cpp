/*
 * Replaces the global operator new and delete so that each block carries its size in a header of
 * alignof(std::max_align_t) bytes in front of the pointer handed out. The atomics hold the live
 * byte count, its peak and a per-allocation ceiling, and every new and delete form updates them.
 * PeakMeter resets the peak to the bytes live when it is made. AllocationCeiling sets the ceiling
 * until it is destroyed.
 */
#include "tests/support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Each block carries its size in front of it, so that a release knows what it gives back.
constexpr std::size_t kSizeField = alignof(std::max_align_t);
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_largestAllowed{std::numeric_limits<std::size_t>::max()};

void* CountedAllocate(std::size_t size) {
  if (size > g_largestAllowed.load()) throw std::bad_alloc();
  // Since malloc's result is suitably aligned, offsetting by kSizeField keeps the returned pointer
  // aligned for any type.
  void* raw = std::malloc(size + kSizeField);
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(raw) = size;
  const std::size_t live = g_live += size;
  std::size_t peak = g_peak.load();
  // On failure compare_exchange_weak reloads peak, so the loop ends once peak reaches live, even
  // if another thread raised it; e.g. live 300, peak 200 becomes 300.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(raw) + kSizeField;
}

void CountedRelease(void* block) noexcept {
  if (block == nullptr) return;
  void* raw = static_cast<char*>(block) - kSizeField;
  // The sized deletes ignore their size argument and rely on this stored one.
  g_live -= *static_cast<std::size_t*>(raw);
  std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* block) noexcept { CountedRelease(block); }
void operator delete[](void* block) noexcept { CountedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { CountedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedRelease(block); }
// The standard library asks for some buffers without exceptions (std::stable_sort's
// temporary buffer): they are counted too, and handed back to the same release.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedRelease(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedRelease(block); }

namespace orvalen::test {

// With a base of 1000 live bytes and a later peak of 1500, Extra gives 500.
PeakMeter::PeakMeter() : m_base(g_live.load()) { g_peak = m_base; }

std::size_t PeakMeter::Extra() const { return g_peak.load() - m_base; }

AllocationCeiling::AllocationCeiling(std::size_t bytes) { g_largestAllowed = bytes; }

AllocationCeiling::~AllocationCeiling() {
  g_largestAllowed = std::numeric_limits<std::size_t>::max();
}

}  // namespace orvalen::test
