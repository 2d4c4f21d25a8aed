#pragma once
// An ordered list of argument-free callbacks, filled in the scene and extendable at run time.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {

class Entity;

class Event {
 public:
  // Set in the scene: call `method` on the entity `target` (a named message with no argument).
  struct Call {
    Ref<Entity> target;
    std::string method;
    static void Reflect(RecordInfo<Call>& r);
  };
  CacheVector<Call> calls;  // copied with every clone of its component in play

  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  // Scene calls first, in order, then run-time listeners in order.
  void Invoke() const;

  static void Reflect(RecordInfo<Event>& r);

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace gw
