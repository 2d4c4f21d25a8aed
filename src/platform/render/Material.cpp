/*
 * Looks up built-in shaders by name and holds a material's state: its shader, its main texture and
 * short lists of named colours and floats. Shader::Find asks the engine's assets for the shared
 * instance, and the asset loader makes that instance through MakeBuiltinShader. FromDescription
 * picks a shader first and then applies the options one by one, because a colour option is stored
 * under that shader's main colour name. Values live in the material and not in the shader, so they
 * survive a change of shader, and unset ones get their defaults when read.
 */
#include "platform/render/Material.h"

#include <array>
#include <cstdlib>

#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"
#include "platform/data/Assets.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Texture.h"

namespace gw {

namespace {

struct BuiltinShader {
  const char* name;
  Shader::Kind kind;
  BlendMode blend;
  const char* mainColor;
};

// The blend column decides more than blending: Shader derives depth writes and the render queue
// from it. The last column is the name under which a material's main colour is stored and read.
constexpr std::array<BuiltinShader, 6> kBuiltins{{
    {"Mobile/Diffuse", Shader::Kind::Diffuse, BlendMode::Opaque, "_Color"},
    {kGlowShaderName, Shader::Kind::DiffuseGlow, BlendMode::Opaque, "_Color"},
    {"Unlit/Color", Shader::Kind::UnlitColor, BlendMode::Opaque, "_Color"},
    {"Unlit/Transparent", Shader::Kind::UnlitTransparent, BlendMode::AlphaBlend, "_Color"},
    {"Particles/Alpha Blended", Shader::Kind::ParticleAlpha, BlendMode::AlphaBlend, "_TintColor"},
    {"Particles/Additive", Shader::Kind::ParticleAdditive, BlendMode::Additive, "_TintColor"},
}};

const BuiltinShader* FindBuiltin(std::string_view name) {
  for (const auto& b : kBuiltins)
    if (name == b.name) return &b;
  return nullptr;
}

// Writes `out` only on success, so a bad string leaves the caller's colour as it was. Without the
// last two digits alpha stays 1.
bool ParseHexColor(std::string_view s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  // Each pass reads the two digits after s[i], which skips the '#'. In "#ffb040" the pass with i =
  // 2 reads 'b' and '0', giving 11 * 16 + 0 = 176, and stores 176 / 255, about 0.69, as green.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    int v = 0;
    for (std::size_t k = 1; k <= 2; ++k) {
      char ch = s[i + k];
      int d = (ch >= '0' && ch <= '9') ? ch - '0'
              : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                         : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    c[i / 2] = static_cast<float>(v) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

std::shared_ptr<Shader> MakeShader(const BuiltinShader& b) {
  return std::make_shared<Shader>(b.name, b.kind, b.blend, b.mainColor);
}

// A material has a handful of properties: a short list searched in order.
template <class List>
auto FindProperty(List& list, std::string_view key) -> decltype(&list.front().second) {
  for (auto& [k, v] : list)
    if (k == key) return &v;
  return nullptr;
}

template <class T>
void SetProperty(std::vector<std::pair<std::string, T>>& list, std::string_view key, T value) {
  // Overwriting in place keeps one entry per key, which FindProperty relies on since it stops at
  // the first match.
  if (T* v = FindProperty(list, key))
    *v = value;
  else
    list.emplace_back(std::string(key), value);
}

}  // namespace

Shader::Shader(std::string shaderName, Kind kind, BlendMode blend, const char* mainColor)
    : kind_(kind), blend_(blend), mainColor_(mainColor) {
  name = std::move(shaderName);
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  const BuiltinShader* b = FindBuiltin(name);
  if (!b) return nullptr;
  // One instance per engine, so shader comparisons by pointer hold within a run.
  if (Engine* e = Engine::TryGet()) {
    try {
      return e->assets().Load<Shader>(b->name);
    } catch (const DataError&) {
      // Rendering types not registered (a bare test engine): an unshared instance still works.
    }
  }
  return MakeShader(*b);
}

// Used by the asset loader: a fresh instance (the registry caches it).
std::shared_ptr<Shader> MakeBuiltinShader(std::string_view name) {
  const BuiltinShader* b = FindBuiltin(name);
  // Builds directly from the table: going through Shader::Find here would ask the assets for the
  // very shader they are loading.
  return b ? MakeShader(*b) : nullptr;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
  if (!shader_) shader_ = Shader::Find("Mobile/Diffuse");
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  // Null is ignored and the current shader stays, so a material made by the constructor is not
  // left without one.
  if (shader) shader_ = std::move(shader);
}

const char* Material::mainColorName() const { return shader_ ? shader_->mainColorName() : "_Color"; }

void Material::SetColor(std::string_view property, Color c) { SetProperty(colors_, property, c); }

Color Material::GetColor(std::string_view property) const {
  // A stored value wins over the defaults below, whichever shader is in use. A name with no
  // default reads as zero in all four channels, alpha included.
  if (const Color* c = FindProperty(colors_, property)) return *c;
  if (property == "_Color" || property == "_TintColor") return {1, 1, 1, 1};
  if (property == "_GlowColor") return {1, 0.75f, 0.2f, 1};
  return {0, 0, 0, 0};
}

// Narrower than GetColor's defaults: on a diffuse shader an unset "_TintColor" reads as white but
// is not reported as a property.
bool Material::HasProperty(std::string_view property) const {
  if (FindProperty(colors_, property) || FindProperty(floats_, property)) return true;
  if (property == "_MainTex") return true;
  if (property == mainColorName()) return true;
  return shader_ && shader_->kind() == Shader::Kind::DiffuseGlow && property == "_GlowColor";
}

void Material::SetFloat(std::string_view property, float v) { SetProperty(floats_, property, v); }

float Material::GetFloat(std::string_view property, float defaultValue) const {
  const float* v = FindProperty(floats_, property);
  return v ? *v : defaultValue;
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader_);
  CopyInto(*m);
  return m;
}

// The texture and shader pointers are shared with the copy, while the property lists are copied by
// value, so later SetColor or SetFloat calls on one do not show in the other.
void Material::CopyInto(Material& m) const {
  m.shader_ = shader_;
  m.name = name;
  m.mainTexture = mainTexture;
  m.mainTextureScale = mainTextureScale;
  m.mainTextureOffset = mainTextureOffset;
  m.colors_ = colors_;
  m.floats_ = floats_;
}

std::shared_ptr<Material> Material::FromDescription(std::string_view description, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Material> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // "Particles/Additive|#ffb040|tex=SoftParticle" splits into three parts, the shader name first.
  // An empty part is kept, so a trailing '|' ends in the unknown option error, and an empty
  // description fails as an unknown shader.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = description.find('|', start);
    parts.push_back(description.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  auto shader = Shader::Find(parts[0]);
  if (!shader) return fail("unknown shader \"" + std::string(parts[0]) + "\"");
  auto m = std::make_shared<Material>(shader);
  // The whole description becomes the name, options included.
  m->name = std::string(description);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    Color c;
    if (!p.empty() && p[0] == '#') {
      if (!ParseHexColor(p, c)) return fail("bad colour \"" + std::string(p) + "\" (expected #rrggbb or #rrggbbaa)");
      m->SetColor(c);
    } else if (p.substr(0, 4) == "tex=") {
      Engine* e = Engine::TryGet();
      if (!e) return fail("textures need an engine");
      try {
        m->mainTexture = e->assets().Load<Texture>(std::string(p.substr(4)));
      } catch (const DataError& err) {
        return fail("texture \"" + std::string(p.substr(4)) + "\": " + err.problem());
      }
    } else if (p.substr(0, 5) == "tile=") {
      char* end = nullptr;
      // strtof needs a terminated string, which a view into the description is not, hence the
      // copy.
      std::string num(p.substr(5));
      float v = std::strtof(num.c_str(), &end);
      // *end catches trailing text such as "2x", and !(v > 0) turns away zero, negatives and NaN.
      // "tile=4" gives a scale of 4 on both axes.
      if (num.empty() || *end != '\0' || !(v > 0)) return fail("bad tiling \"" + std::string(p) + "\"");
      m->mainTextureScale = Vec2(v);
    } else {
      return fail("unknown material option \"" + std::string(p) + "\"");
    }
  }
  return m;
}

}  // namespace gw
