#pragma once
// Pieces shared between the render module's own sources.
#include <memory>
#include <string_view>

namespace gw {
class Shader;
// A fresh instance of the built-in shader of that name, or null.
std::shared_ptr<Shader> MakeBuiltinShader(std::string_view name);
}  // namespace gw
