#pragma once
// The kinds of gun a car can carry; the number is what scene data and the balance table use.
#include <array>

#include "platform/core/Reflect.h"

namespace gw {

enum class WeaponType { machinegun = 0, rocketLauncher = 1, firegun = 2, shotgun = 3, carabin = 4 };
template <>
struct EnumNames<WeaponType> {
  static constexpr std::array<const char*, 5> names{"machinegun", "rocketLauncher", "firegun", "shotgun", "carabin"};
};

}  // namespace gw
