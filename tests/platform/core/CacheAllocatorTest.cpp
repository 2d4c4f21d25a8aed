#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/CacheAllocator.h"

namespace gw {
namespace {

// Vectors of elements of different sizes grown one by one, far past the cache's largest class
// (4 KiB), keep every element and stay aligned through every regrowth; copies, moves and swaps
// between them keep their contents too.
TEST(CacheAllocator, VectorsOfEverySizeGrowPastTheCachedSizesAndKeepTheirContents) {
  struct Big {
    double a[5];
  };
  CacheVector<char> bytes;
  CacheVector<int> ints;
  CacheVector<Big> bigs;
  CacheVector<std::string> strings;
  for (int i = 0; i < 3000; ++i) {
    bytes.push_back(static_cast<char>(i));
    ints.push_back(i * 7);
    bigs.push_back(Big{{double(i), 0, 0, 0, -double(i)}});
    strings.push_back(std::to_string(i) + " is a string long enough to own heap storage of its own");
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bigs.data()) % alignof(std::max_align_t), 0u);
  }
  ASSERT_GT(bigs.capacity() * sizeof(Big), 4096u * 8);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(bytes[static_cast<std::size_t>(i)], static_cast<char>(i));
    ASSERT_EQ(ints[static_cast<std::size_t>(i)], i * 7);
    ASSERT_EQ(bigs[static_cast<std::size_t>(i)].a[4], -double(i));
    ASSERT_EQ(strings[static_cast<std::size_t>(i)].substr(0, std::to_string(i).size()), std::to_string(i));
  }
  CacheVector<int> copy = ints;
  CacheVector<int> moved = std::move(copy);
  CacheVector<int> small{1, 2, 3};
  moved.swap(small);
  EXPECT_EQ(moved, (CacheVector<int>{1, 2, 3}));
  EXPECT_EQ(small, ints);
  small.shrink_to_fit();
  small.resize(10);  // from the heap's larger blocks back into a cached class
  EXPECT_EQ(small.back(), 63);
  // Element types that own storage are destroyed with the vector (LeakSanitizer checks the rest).
  CacheVector<std::unique_ptr<int>> owners;
  for (int i = 0; i < 100; ++i) owners.push_back(std::make_unique<int>(i));
  EXPECT_EQ(*owners[99], 99);
}

#if !defined(__SANITIZE_ADDRESS__)
// Storage a vector gives back is what the next vector of its size class gets: a list made and
// dropped with every entity circulates in the cache instead of going to the heap each time.
TEST(CacheAllocator, StorageDroppedIsReusedBySameSizedVectors) {
  std::vector<const void*> first;
  {
    std::vector<CacheVector<void*>> lists(30);
    for (auto& l : lists) {
      l.reserve(8);
      first.push_back(l.data());
    }
  }
  std::vector<const void*> again;
  std::vector<CacheVector<std::uint64_t>> lists(30);  // another element type, the same 64 bytes
  for (auto& l : lists) {
    l.reserve(8);
    again.push_back(l.data());
  }
  std::sort(first.begin(), first.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, first);
}
#endif

}  // namespace
}  // namespace gw
