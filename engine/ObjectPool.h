#pragma once
// Where scene objects, components and their life tokens live.
//
// A crowd is thousands of copies of a few types, and every step walks them in
// creation order. Taken from malloc they sit between each other's strings and
// vectors; here each size has its own run of slabs, so the followers' copies
// of one component lie next to each other in the order they were made and a
// walk over them reads memory in a line.
#include <cstddef>

namespace engine::detail {

// Off under the address sanitizer, which must see every free: all blocks
// then come from the heap.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolInUse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolInUse = false;
#else
inline constexpr bool kPoolInUse = true;
#endif
#else
inline constexpr bool kPoolInUse = true;
#endif

void* PoolAllocate(std::size_t size);
void PoolFree(void* p, std::size_t size) noexcept;

// A std allocator over the pool, for the life tokens' control blocks.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const { return true; }
};

}  // namespace engine::detail
