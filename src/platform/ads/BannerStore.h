#pragma once
// Where banner views live. The game makes a fresh banner on every pause, in the middle of play;
// the store keeps the storage of banners it has let go of (the object and its shared count in one
// block, and the ad unit id's characters) and hands it to the next one, so after the first few a
// banner takes nothing from the heap. It is primed when the ads start up for the common case: one
// banner on screen and the one replacing it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ads/Ads.h"

namespace gw::ads {

class BannerStore : public std::enable_shared_from_this<BannerStore> {
 public:
  static constexpr std::size_t kSpares = 4;         // blocks and ids kept at most
  static constexpr std::size_t kPrimed = 2;         // blocks and ids made up front
  static constexpr std::size_t kIdCapacity = 48;    // characters an up-front id holds

  BannerStore();
  ~BannerStore();
  BannerStore(const BannerStore&) = delete;
  BannerStore& operator=(const BannerStore&) = delete;

  // A new banner view; the store must be held by a shared_ptr (it outlives its banners).
  std::shared_ptr<BannerView> Make(std::string_view adUnitId, AdSize size, AdPosition position);
  // Makes kPrimed banners and lets them go, so their storage waits for the first real ones.
  void Prime();

  std::size_t spareBlocks() const { return blocks_.size(); }
  std::size_t spareIds() const { return ids_.size(); }

 private:
  template <class T>
  struct Allocator {
    using value_type = T;
    std::shared_ptr<BannerStore> store;
    explicit Allocator(std::shared_ptr<BannerStore> s) : store(std::move(s)) {}
    template <class U>
    Allocator(const Allocator<U>& o) : store(o.store) {}  // NOLINT(google-explicit-constructor)
    T* allocate(std::size_t n) { return static_cast<T*>(store->Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { store->Give(p, n * sizeof(T)); }
    // The shared count destroys its banner through here: the id's characters go back first.
    template <class U>
    void destroy(U* p) {
      if constexpr (std::is_base_of_v<AdObject, U>) store->KeepId(*p);
      p->~U();
    }
    template <class U>
    bool operator==(const Allocator<U>& o) const { return store == o.store; }
  };

  void* Take(std::size_t bytes);
  void Give(void* p, std::size_t bytes);
  void KeepId(AdObject& ad);

  std::size_t blockSize_ = 0;  // every block holds the same banner and count
  std::vector<void*> blocks_;
  std::vector<std::string> ids_;
};

}  // namespace gw::ads
