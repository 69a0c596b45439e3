#pragma once
// Base of everything the engine owns (scene objects and components), and the
// weak reference game code keeps across frames.
//
// The engine owns objects; game code holds raw pointers only within one call
// and Ref<T> for anything kept longer. A Ref turns empty when its target is
// destroyed, which is how followers, routines and the trunk registry notice
// that a target went away (the "destroyed object compares to null" rule).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ObjectPool.h"

namespace engine {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Objects and components come from the engine's pool (ObjectPool.h).
  static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }

  // True once Destroy has taken effect (end of the pass it was asked in).
  bool IsDestroyed() const { return life_ == nullptr; }
  // True between Destroy() and the sweep that removes the object.
  bool IsPendingDestroy() const { return pendingDestroy_; }

  const std::weak_ptr<void> LifeToken() const { return life_; }
  // Creation order, unique in the process; a stable key where raw addresses
  // would make an order depend on the allocator.
  uint64_t instanceId() const { return instanceId_; }

 protected:
  friend class World;
  friend class GameObject;
  void MarkDestroyed() { life_.reset(); }
  bool pendingDestroy_ = false;

 private:
  std::shared_ptr<void> life_ = std::allocate_shared<char>(detail::PoolAllocator<char>(), 0);
  uint64_t instanceId_ = NextInstanceId();
  static uint64_t NextInstanceId() {
    static uint64_t next = 0;
    return ++next;
  }
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { Reset(other.get()); }

  void Reset(T* p = nullptr) {
    ptr_ = p;
    life_ = p ? static_cast<const Object*>(p)->LifeToken() : std::weak_ptr<void>();
  }
  // Null when never set or when the target has been destroyed.
  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace engine
