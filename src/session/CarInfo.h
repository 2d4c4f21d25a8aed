#pragma once
// One car's ownership flag and upgrade slots, as they travel between the stored settings and the
// game. Entries of cu: 0 weapon number, 1 engine, 2 armour, 3 bumper, 4 spikes level (-1: none);
// entries 5 to 9 are spare and stay 0.
#include <array>

namespace gw {

struct CarInfo {
  bool hasCar = false;
  std::array<int, 10> cu{};
};

}  // namespace gw
