#include "engine/ObjectPool.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace engine::detail {

namespace {

constexpr std::size_t kGrain = 16;        // every block is 16-aligned
constexpr std::size_t kLargest = 2048;    // bigger ones go to the heap
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* bump = nullptr;  // the untouched rest of the newest slab
  char* end = nullptr;
};

// The one pool of the process: objects may be made by one world and freed by
// another, and slabs are never handed back (a scene's worth is reused by the
// next scene).
struct Pool {
  // The game makes and frees objects on one thread; the flag only keeps the
  // pool sound if another ever does. Uncontended it costs one exchange, less
  // than a mutex, and a big gate's spawn takes some 40 000 blocks.
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  SizeClass classes[kLargest / kGrain];
};

class Hold {
 public:
  explicit Hold(Pool& pool) : pool_(pool) {
    while (pool_.busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Hold() { pool_.busy.clear(std::memory_order_release); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  Pool& pool_;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: objects may outlive static teardown
  return *pool;
}

bool Pooled(std::size_t size) { return kPoolInUse && size > 0 && size <= kLargest; }
std::size_t Rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

}  // namespace

void* PoolAllocate(std::size_t size) {
  if (!Pooled(size)) return ::operator new(size);
  const std::size_t rounded = Rounded(size);
  Pool& pool = ThePool();
  Hold hold(pool);
  SizeClass& sc = pool.classes[rounded / kGrain - 1];
  if (FreeBlock* b = sc.free) {
    sc.free = b->next;
    return b;
  }
  // Measured as a distance: a class with no slab yet has two null pointers.
  if (static_cast<std::size_t>(sc.end - sc.bump) < rounded) {
    const std::size_t slab = std::max(kSlabBytes, rounded * 16);
    sc.bump = static_cast<char*>(::operator new(slab, std::align_val_t{kGrain}));
    sc.end = sc.bump + slab;
  }
  void* p = sc.bump;
  sc.bump += rounded;
  return p;
}

void PoolFree(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!Pooled(size)) {
    ::operator delete(p);
    return;
  }
  Pool& pool = ThePool();
  Hold hold(pool);
  SizeClass& sc = pool.classes[Rounded(size) / kGrain - 1];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = sc.free;
  sc.free = b;
}

}  // namespace engine::detail
