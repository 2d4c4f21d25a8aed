#pragma once
// A standard allocator over BlockCache, for the containers that are made and dropped with every
// entity, component or effect in play (an entity's component list, a transform's children, a
// renderer's materials, an animator's tables): their storage then circulates in the per-thread
// cache instead of going to the heap each time an enemy wakes or a crate falls. Storage over the
// cache's largest class (4 KiB) goes to the heap as BlockCache's own larger blocks do.
//
// Stateless, so any two compare equal and containers swap and move storage freely between them;
// a block may be freed on another thread than the one that took it (it joins that thread's list).
#include <cstddef>
#include <new>
#include <vector>

#include "platform/core/BlockCache.h"

namespace gw {

template <class T>
class CacheAllocator {
 public:
  using value_type = T;

  CacheAllocator() noexcept = default;
  template <class U>
  CacheAllocator(const CacheAllocator<U>&) noexcept {}  // NOLINT: rebinding, as std::allocator's

  // BlockCache aligns to the heap's own alignment and no further.
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocator");

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(BlockCache::Take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { BlockCache::Give(p, n * sizeof(T)); }

  friend bool operator==(const CacheAllocator&, const CacheAllocator&) noexcept { return true; }
};

// A vector whose storage comes from the block cache.
template <class T>
using CacheVector = std::vector<T, CacheAllocator<T>>;

}  // namespace gw
