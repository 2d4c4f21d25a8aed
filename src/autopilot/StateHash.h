#pragma once
// A fingerprint of a running game: the transforms of every live entity and the health of the
// car and of every enemy, folded in scene order. Two runs that went the same way print the same
// value; one step apart anywhere, and they do not.
#include <cstdint>

namespace gw {

class Scene;

class StateHash {
 public:
  static uint64_t Of(const Scene& scene);
};

}  // namespace gw
