#include "platform/core/BlockCache.h"

#include <algorithm>
#include <new>

namespace gw {

#if defined(__SANITIZE_ADDRESS__)
void* BlockCache::Take(std::size_t size) { return ::operator new(size); }
void BlockCache::Give(void* block, std::size_t) noexcept { ::operator delete(block); }
#else
namespace {
// Each class a list threaded through its freed blocks themselves.
constexpr std::size_t kStep = 16;  // the heap's own alignment, so every block stays aligned
constexpr std::size_t kClasses = 4096 / kStep + 1;
constexpr std::size_t kSlabBytes = 16 * 1024;
constexpr std::size_t kSlabMinBlocks = 8;
constexpr std::size_t kSlabMaxBlocks = 64;
thread_local void* tFree[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (std::max<std::size_t>(size, 1) + kStep - 1) / kStep; }

// Carves a new slab into blocks of class `c` and returns the first; the rest go on its list.
void* TakeSlab(std::size_t c) {
  const std::size_t bytes = c * kStep;
  const std::size_t blocks = std::clamp(kSlabBytes / bytes, kSlabMinBlocks, kSlabMaxBlocks);
  auto* slab = static_cast<std::byte*>(::operator new(blocks * bytes));
  for (std::size_t i = blocks - 1; i > 0; --i) {
    void* block = slab + i * bytes;
    *static_cast<void**>(block) = tFree[c];
    tFree[c] = block;
  }
  return slab;
}
}  // namespace

void* BlockCache::Take(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (void* p = tFree[c]) {
    tFree[c] = *static_cast<void**>(p);
    return p;
  }
  return TakeSlab(c);
}

void BlockCache::Give(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(block);
    return;
  }
  *static_cast<void**>(block) = tFree[c];
  tFree[c] = block;
}
#endif

}  // namespace gw
