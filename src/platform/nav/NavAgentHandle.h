#pragma once
// Our handle to an agent of the crowd, and the parameters the crowd keeps for it. Crowd slots
// are reused; the generation makes a handle to a removed agent read as gone.
#include <cstdint>

namespace gw {

struct NavAgentHandle {
  uint32_t slot = 0;        // 1-based; 0 is no agent
  uint32_t generation = 0;
  bool valid() const { return slot != 0; }
  bool operator==(const NavAgentHandle&) const = default;
};

struct NavAgentParams {
  float radius = 0.5f;
  float height = 2.0f;
  float maxSpeed = 3.5f;
  float maxAcceleration = 8.0f;
  int avoidance = 3;     // obstacle avoidance quality 0..3, -1 none
  bool separation = true;
  bool operator==(const NavAgentParams&) const = default;
};

}  // namespace gw
