#include "platform/core/Event.h"

#include "platform/core/Entity.h"

namespace gw {

void Event::Call::Reflect(RecordInfo<Call>& r) {
  r.Fields<&Call::target, &Call::method>();
}

void Event::Reflect(RecordInfo<Event>& r) { r.Fields<&Event::calls>(); }

void Event::Invoke() const {
  for (const auto& c : calls)
    if (Entity* e = c.target.get()) e->SendMessage(c.method, {}, SendMessageOptions::RequireReceiver);
  // A listener may add listeners; iterate over the ones present now.
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) listeners_[i]();
}

}  // namespace gw
