#include "platform/ads/BannerStore.h"

#include <new>

namespace gw::ads {

BannerStore::BannerStore() {
  // Reserved now so that keeping a block or an id later never grows these lists.
  blocks_.reserve(kSpares);
  ids_.reserve(kSpares);
}

BannerStore::~BannerStore() {
  for (void* p : blocks_) ::operator delete(p);
}

std::shared_ptr<BannerView> BannerStore::Make(std::string_view adUnitId, AdSize size, AdPosition position) {
  std::string id;
  if (!ids_.empty()) {
    id = std::move(ids_.back());
    ids_.pop_back();
  }
  id.assign(adUnitId);  // within the kept capacity: no allocation
  return std::allocate_shared<BannerView>(Allocator<BannerView>(shared_from_this()), std::move(id), size, position);
}

void BannerStore::Prime() {
  std::shared_ptr<BannerView> made[kPrimed];
  for (auto& b : made) b = Make({}, AdSize::Banner, AdPosition::Top);
  for (auto& b : made) b.reset();
  // The ids came back empty-capacity; give them room for an ordinary ad unit id.
  for (auto& id : ids_) id.reserve(kIdCapacity);
}

void* BannerStore::Take(std::size_t bytes) {
  if (bytes == blockSize_ && !blocks_.empty()) {
    void* p = blocks_.back();
    blocks_.pop_back();
    return p;
  }
  return ::operator new(bytes);
}

void BannerStore::Give(void* p, std::size_t bytes) {
  if (blockSize_ == 0) blockSize_ = bytes;
  if (bytes == blockSize_ && blocks_.size() < kSpares) {
    blocks_.push_back(p);
    return;
  }
  ::operator delete(p);
}

void BannerStore::KeepId(AdObject& ad) {
  if (ids_.size() < kSpares) ids_.push_back(std::move(ad.adUnitId_));
}

}  // namespace gw::ads
