#pragma once
// Four floats that the compiler keeps in one SSE register, for the few loops that run over every
// moving joint or every renderer each frame. Each lane is worked out as scalar code would, operation
// by operation in the same order (no fused multiply-add in our builds), so the figures come out in
// the same bits as the glm code they stand in for.
#include <cstdint>
#include <cstring>

#include "platform/core/Math.h"

namespace gw {

using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));  // a lane comparison: all bits set where true

inline Float4 LoadFloat4(const Vec4& v) {
  Float4 f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
inline void StoreFloat4(Vec4& v, Float4 f) { std::memcpy(&v, &f, sizeof f); }
// |x| as glm::abs gives it: the sign bit cleared.
inline Float4 AbsFloat4(Float4 f) {
  Mask4 bits;
  std::memcpy(&bits, &f, sizeof bits);
  bits &= Mask4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace gw
