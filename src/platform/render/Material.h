#pragma once
// Shaders are built into the renderer and looked up by name; a material names its shader and
// carries named colour and float properties and a main texture.
//
// Built-in shaders (name: main colour property, what it does):
//   "Mobile/Diffuse"            _Color      lit by the scene's lights, texture × colour, opaque
//   "Mobile/Diffuse Glow"       _Color      the same plus a pulsing rim glow in _GlowColor
//   "Unlit/Color"               _Color      flat colour × texture, opaque
//   "Unlit/Transparent"         _Color      flat colour × texture, alpha blended
//   "Particles/Alpha Blended"   _TintColor  vertex colour × texture × tint, alpha blended, no depth write
//   "Particles/Additive"        _TintColor  the same, added to what is behind
//
// Materials in scene data are asset names: "Mobile/Diffuse" (white), or a shader name followed by
// options separated by '|': a colour "#rrggbb" or "#rrggbbaa" for the main colour property, and
// "tex=<texture name>" for the main texture, "tile=<n>" to repeat it n times, e.g. "Particles/Additive|#ffb040|tex=SoftParticle".
// Each distinct name is one shared material.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Assets.h"

namespace gw {

class Texture;

enum class BlendMode { Opaque, AlphaBlend, Additive };

// The name of the glowing variant of the plain mobile diffuse shader.
inline constexpr const char* kGlowShaderName = "Mobile/Diffuse Glow";

class Shader final : public Asset {
 public:
  enum class Kind { Diffuse, DiffuseGlow, UnlitColor, UnlitTransparent, ParticleAlpha, ParticleAdditive };

  // The built-in shader of that name, or null when there is none.
  static std::shared_ptr<Shader> Find(std::string_view name);

  Kind kind() const { return kind_; }
  BlendMode blend() const { return blend_; }
  bool lit() const { return kind_ == Kind::Diffuse || kind_ == Kind::DiffuseGlow; }
  bool depthWrite() const { return blend_ == BlendMode::Opaque; }
  // Opaque first (2000), then transparent far to near (3000).
  int renderQueue() const { return blend_ == BlendMode::Opaque ? 2000 : 3000; }
  // The colour property the shader multiplies by: "_Color" or "_TintColor".
  const char* mainColorName() const { return mainColor_; }

  Shader(std::string shaderName, Kind kind, BlendMode blend, const char* mainColor);

 private:
  Kind kind_;
  BlendMode blend_;
  const char* mainColor_;
};

class Material final : public Asset {
 public:
  // A white material on `shader` ("Mobile/Diffuse" when null).
  explicit Material(std::shared_ptr<Shader> shader = nullptr);

  std::shared_ptr<Shader> shader() const { return shader_; }
  // Switching shaders keeps every property value (a glow preview keeps the model's colour).
  void SetShader(std::shared_ptr<Shader> shader);

  std::shared_ptr<Texture> mainTexture;
  Vec2 mainTextureScale{1, 1};
  Vec2 mainTextureOffset{0, 0};

  // Named colours. A property that was never set reads as its default: white for the main
  // colours ("_Color", "_TintColor"), (1, 0.75, 0.2) for "_GlowColor", black otherwise.
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  // True when the property was set or is one the shader uses.
  bool HasProperty(std::string_view property) const;
  // The shader's main colour.
  Color color() const { return GetColor(mainColorName()); }
  void SetColor(Color c) { SetColor(mainColorName(), c); }

  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property, float defaultValue = 0.0f) const;

  // A copy with its own property values (used for per-renderer instances).
  std::shared_ptr<Material> Clone() const;
  // Makes `m` what Clone would return, in the storage `m` already has.
  void CopyInto(Material& m) const;

  // Parses the scene-data form described above. Null (and `error` filled) when it is bad.
  static std::shared_ptr<Material> FromDescription(std::string_view description, std::string* error);

 private:
  const char* mainColorName() const;

  std::shared_ptr<Shader> shader_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace gw
