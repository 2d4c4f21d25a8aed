#pragma once
// Helpers of the pools that need no state.
#include <string>

namespace gw {

class Entity;

class Utils {
 public:
  // A new pool root named name + "_Root" under the scene's "Instances" entity (made if absent).
  static Entity* CreateRoot(const std::string& name);
};

}  // namespace gw
