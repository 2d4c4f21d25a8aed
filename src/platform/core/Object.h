#pragma once
// Base of everything the scene owns (entities and components) and the weak handle to it.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/core/Assert.h"
#include "platform/core/BlockCache.h"

namespace gw {

class Object;

namespace detail {
// Shared between an object and every handle to it. The object clears `object` when it dies;
// the block lives until the last handle lets go, so a stale handle reads null, never garbage.
struct LifeBlock {
  Object* object = nullptr;
  uint32_t refs = 0;  // handles plus the object itself; main thread only

  static void* operator new(std::size_t size) { return BlockCache::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockCache::Give(block, size); }
};
void Release(LifeBlock* b);
}  // namespace detail

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Entities and components are made and unmade all through play (an enemy's wake adds its body,
  // a crate is a clone): their memory is kept by size for the next one instead of the heap's.
  static void* operator new(std::size_t size) { return BlockCache::Take(size); }
  static void operator delete(void* block, std::size_t size) noexcept { BlockCache::Give(block, size); }
  // The cache's blocks are aligned as the heap's; a type that asks for more gets the heap's own.
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
  // The unsized global form: clang declares the sized one only with -fsized-deallocation.
  static void operator delete(void* block, std::align_val_t a) noexcept { ::operator delete(block, a); }

  detail::LifeBlock* lifeBlock() const { return life_; }
  // True once Destroy() was asked for (the object still exists until the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  friend class Scene;
  bool destroyRequested_ = false;

 private:
  detail::LifeBlock* life_;
};

// Weak handle: reads as null once its object is destroyed. Copy freely; never keep raw
// pointers across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* obj) { Reset(obj); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : block_(o.block_) { Acquire(); }
  Ref(const Ref& o) : block_(o.block_) { Acquire(); }
  Ref(Ref&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  Ref& operator=(const Ref& o) {
    if (block_ != o.block_) {
      Drop();
      block_ = o.block_;
      Acquire();
    }
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Drop();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }
  Ref& operator=(const T* obj) {
    Reset(obj);
    return *this;
  }
  ~Ref() { Drop(); }

  T* get() const { return block_ && block_->object ? static_cast<T*>(block_->object) : nullptr; }
  // Dereferencing is for a handle known to be live: test it (or get()) first.
  T* operator->() const {
    T* p = get();
    GW_ASSERT(p, "dereferenced a null or stale Ref");
    return p;
  }
  T& operator*() const {
    T* p = get();
    GW_ASSERT(p, "dereferenced a null or stale Ref");
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  void Reset(const T* obj) {
    Drop();
    if (obj) {
      block_ = static_cast<const Object*>(obj)->lifeBlock();
      Acquire();
    }
  }
  void Acquire() {
    if (block_) ++block_->refs;
  }
  void Drop() {
    if (block_) detail::Release(block_);
    block_ = nullptr;
  }
  detail::LifeBlock* block_ = nullptr;
};

}  // namespace gw
