/*
 * Starts each life block with the object's own reference and frees it when the last one goes.
 */
#include "platform/core/Object.h"

namespace gw {
namespace detail {
void Release(LifeBlock* b) {
  if (--b->refs == 0) delete b;
}
}  // namespace detail

Object::Object() : life_(new detail::LifeBlock{this, 1}) {}

Object::~Object() {
  life_->object = nullptr;
  detail::Release(life_);
}
}  // namespace gw
