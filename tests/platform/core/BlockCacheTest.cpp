#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/BlockCache.h"
#include "platform/core/Object.h"

namespace gw {
namespace {

// More blocks of one size alive at once than a slab holds, each aligned for any object and
// none overlapping another; blocks of the largest cached size and beyond work the same.
TEST(BlockCache, BlocksAliveAtOnceAreDistinctAlignedAndKeepTheirContents) {
  for (std::size_t size : {1u, 16u, 48u, 200u, 4096u, 5000u}) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 150; ++i) {
      auto* b = static_cast<unsigned char*>(BlockCache::Take(size));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u) << size;
      std::memset(b, i, size);
      blocks.push_back(b);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
      for (std::size_t k = 0; k < size; ++k)
        ASSERT_EQ(blocks[i][k], static_cast<unsigned char>(i)) << "block " << i << " of " << size << " bytes was overwritten";
    for (unsigned char* b : blocks) BlockCache::Give(b, size);
  }
  BlockCache::Give(nullptr, 32);  // as delete of null: nothing happens
}

// Objects take their memory from the cache, whose blocks are aligned only as the heap's: a type
// that asks for more still gets it, and gives it back the same way.
TEST(BlockCache, OverAlignedObjectsKeepTheirAlignment) {
  struct alignas(64) Wide : Object {
    float lanes[16] = {};
  };
  std::vector<std::unique_ptr<Wide>> objects;
  for (int i = 0; i < 20; ++i) {
    objects.push_back(std::make_unique<Wide>());
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(objects.back().get()) % 64, 0u);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Blocks given back are what the next takes of their size get, so play after warm-up stays off
// the heap (under AddressSanitizer blocks go to the heap instead, so that stale uses are caught).
TEST(BlockCache, BlocksGivenBackAreTakenAgainBySameSizedRequests) {
  std::vector<void*> first;
  for (int i = 0; i < 40; ++i) first.push_back(BlockCache::Take(100));
  for (void* b : first) BlockCache::Give(b, 100);
  std::vector<void*> again;
  for (int i = 0; i < 40; ++i) again.push_back(BlockCache::Take(97));  // the same 16-byte class
  std::sort(first.begin(), first.end());
  std::vector<void*> sorted = again;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, first);
  for (void* b : again) BlockCache::Give(b, 97);
}
#endif

}  // namespace
}  // namespace gw
