#include "platform/core/Random.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace gw {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomSource::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t RandomSource::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float RandomSource::NextFloat01() {
  // 24 random bits over 2^24 - 1 so that both ends are reachable, as a closed range needs.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

RandomSource& Random::source() { return Engine::Get().random(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift keeps the draw unbiased enough for game use and is the same everywhere.
  uint64_t r = (static_cast<uint64_t>(source().NextU32()) * span) >> 32;
  return static_cast<int>(min + static_cast<int64_t>(r));
}

float Random::Range(float min, float max) { return RangeAt(min, max, source().NextFloat01()); }
float Random::RangeAt(float min, float max, float u) {
  // min + (max - min) * u can round one step past either end (u = 1 with min = -3.3, max = 0.7
  // gives 0.70000005): the range is closed, so clamp it.
  float v = min + (max - min) * u;
  return std::clamp(v, std::min(min, max), std::max(min, max));
}
float Random::value() { return source().NextFloat01(); }

Vec3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}
Vec3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }
Vec2 Random::insideUnitCircle() {
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(value());
  return {r * std::cos(a), r * std::sin(a)};
}
Quat Random::rotation() {
  Vec3 axis = onUnitSphere();
  return math::AngleAxis(Range(0.0f, 360.0f), axis);
}

}  // namespace gw
