#pragma once
// Memory for things made and unmade all through play (timed routines' frames, entities and
// components, their handles' blocks), kept by size once freed and handed out again, so that an
// enemy waking, a crate falling or a shot's routine reaches the heap only while the cache is
// still short of blocks of its size. Size classes are 16-byte steps up to 4 KiB; larger blocks
// go straight to the heap. An empty class takes a slab of blocks at once.
//
// Per thread, as engines are, and trivially destructible, so that a block freed late at exit
// still has a list. A block may be freed on another thread than the one that took it: it simply
// joins that thread's list. Slabs are kept for the thread's life; their blocks circulate.
//
// Under AddressSanitizer every block goes to the heap and back, so that a use of a freed object
// or a finished routine's frame is caught instead of landing in a recycled block.
#include <cstddef>

namespace gw {

class BlockCache {
 public:
  static void* Take(std::size_t size);
  static void Give(void* block, std::size_t size) noexcept;
};

}  // namespace gw
