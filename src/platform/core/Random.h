#pragma once
// The one random source of the game, seeded by the engine so headless runs repeat.
#include <cstdint>

#include "platform/core/Math.h"

namespace gw {

// xoshiro128** — small, fast and the same on every platform (std distributions are not).
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  float NextFloat01();  // [0, 1]

 private:
  uint32_t s_[4];
};

class Random {
 public:
  static int Range(int min, int max);          // [min, max); min if max <= min
  static float Range(float min, float max);    // [min, max]
  // The value Range(min, max) gives for the uniform draw u in [0, 1].
  static float RangeAt(float min, float max, float u);
  static float value();                        // [0, 1]
  static Vec3 insideUnitSphere();
  static Vec2 insideUnitCircle();
  static Vec3 onUnitSphere();
  static Quat rotation();
  static RandomSource& source();
};

}  // namespace gw
