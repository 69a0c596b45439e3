#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// In a file of their own: gcc would otherwise inline them into the bench's
// code and take the malloc inside for a mismatch with operator delete.
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

long long bench::AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }

// The library's array and nothrow forms call these.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
