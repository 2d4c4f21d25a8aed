#pragma once
// Pieces shared between the render module's own sources.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/Math.h"

namespace gw {
class Shader;
// A fresh instance of the built-in shader of that name, or null.
std::shared_ptr<Shader> MakeBuiltinShader(std::string_view name);
// A colour channel as the byte a vertex carries.
inline uint8_t ColorByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
// Channel by channel (tints).
inline Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace gw
