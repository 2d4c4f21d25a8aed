#pragma once
// The registry of component types: their fields (for scene data and cloning) and their named
// operations (messages, deferred calls, routines started by name). Each type registers once;
// names are looked up when data is loaded or a message is interned, never per call.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/DataNode.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace gw {

class Component;
class Entity;
class Transform;
class Routine;
class TypeInfo;
template <class T>
class TypeBuilder;

// The argument a named message carries.
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;
enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

// Dense number of an operation name. Intern once (e.g. a static const), send many times.
class MessageId {
 public:
  MessageId() = default;
  explicit MessageId(std::string_view name);
  uint32_t value() const { return value_; }
  const std::string& name() const;
  bool valid() const { return value_ != 0; }
  bool operator==(const MessageId&) const = default;

 private:
  uint32_t value_ = 0;  // 0 = no name
};

// The name of a member (field or operation) from its pointer, at compile time: registering
// `&Weapon::bullets` names the field "bullets", so no name is ever typed twice. Works on the
// pretty function name of GCC ("[with auto M = &gw::Weapon::bullets; ...]") and Clang
// ("[M = &gw::Weapon::bullets]").
namespace detail {
template <auto M>
constexpr std::string_view PrettyName() {
  return __PRETTY_FUNCTION__;
}
}  // namespace detail

template <auto M>
consteval std::string_view MemberName() {
  constexpr std::string_view pretty = detail::PrettyName<M>();
  constexpr std::size_t key = pretty.find("M = ");
  static_assert(key != std::string_view::npos, "unknown pretty-function format");
  constexpr std::size_t end = pretty.find_first_of(";]", key);
  constexpr std::string_view expr = pretty.substr(key + 4, end - key - 4);
  constexpr std::size_t scope = expr.rfind("::");
  static_assert(scope != std::string_view::npos, "not a pointer to a member");
  return expr.substr(scope + 2);
}

// ---- loading and cloning contexts --------------------------------------------------------

class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Resolve an entity path of the file being loaded once the whole tree exists.
  virtual void DeferEntity(const DataNode& node, std::function<void(Entity*)> assign) = 0;
  // A template root by name (for references of the form {"template": "Name"}).
  virtual Entity* FindTemplate(const DataNode& node, const std::string& name) = 0;
};

class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The copy of `source` when it lies inside the copied tree, otherwise `source` itself.
  virtual Object* Map(Object* source) const = 0;
};

// ---- field kinds ---------------------------------------------------------------------------

template <class T, class = void>
struct FieldTraits;  // specialised below for every kind a field may have

template <class E>
struct EnumNames {
  static constexpr std::array<const char*, 0> names{};
};

class FieldOps {
 public:
  virtual ~FieldOps() = default;
  virtual void Read(void* owner, const DataNode& node, LoadContext& ctx) const = 0;
  virtual void Copy(void* dst, const void* src, const CloneContext& ctx) const = 0;
};

struct FieldInfo {
  std::string name;
  std::unique_ptr<FieldOps> ops;
};

template <class Owner, class C, class M>
class MemberField final : public FieldOps {
 public:
  explicit MemberField(M C::*p) : ptr_(p) {}
  void Read(void* o, const DataNode& n, LoadContext& ctx) const override {
    FieldTraits<M>::Read(static_cast<C*>(static_cast<Owner*>(o))->*ptr_, n, ctx);
  }
  void Copy(void* d, const void* s, const CloneContext& ctx) const override {
    FieldTraits<M>::Copy(static_cast<C*>(static_cast<Owner*>(d))->*ptr_,
                         static_cast<const C*>(static_cast<const Owner*>(s))->*ptr_, ctx);
  }

 private:
  M C::*ptr_;
};

// Fields of a plain record (a nested struct inside a component).
template <class R>
class RecordInfo {
 public:
  static const RecordInfo& Get() {
    static const RecordInfo info = [] {
      RecordInfo r;
      R::Reflect(r);
      return r;
    }();
    return info;
  }
  template <class C, class M>
  RecordInfo& Field(const char* name, M C::*ptr) {
    fields_.push_back({name, std::make_unique<MemberField<R, C, M>>(ptr)});
    return *this;
  }
  // Fields named after their members: r.Fields<&R::a, &R::b>().
  template <auto... P>
  RecordInfo& Fields() {
    (Field(std::string(MemberName<P>()).c_str(), P), ...);
    return *this;
  }
  void Read(R& rec, const DataNode& node, LoadContext& ctx) const {
    if (!node.isObject()) node.Fail("expected an object, found " + node.TypeName());
    node.ForEachMember([&](const std::string& key, const DataNode& v) {
      for (auto& f : fields_)
        if (f.name == key) return f.ops->Read(&rec, v, ctx);
      v.Fail("unknown field \"" + key + "\"");
    });
  }
  void Copy(R& dst, const R& src, const CloneContext& ctx) const {
    for (auto& f : fields_) f.ops->Copy(&dst, &src, ctx);
  }
  RecordInfo() = default;
  RecordInfo(RecordInfo&&) = default;

 private:
  std::vector<FieldInfo> fields_;
};

template <class T>
concept Record = requires(RecordInfo<T>& r) { T::Reflect(r); };

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static void Read(T& v, const DataNode& n, LoadContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      v = n.AsBool();
    } else if constexpr (std::is_integral_v<T>) {
      v = static_cast<T>(n.AsInt());
    } else {
      v = static_cast<T>(n.AsDouble());
    }
  }
  static void Copy(T& d, const T& s, const CloneContext&) { d = s; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(E& v, const DataNode& n, LoadContext&) {
    if (n.isString()) {
      std::string s = n.AsString();
      const auto& names = EnumNames<E>::names;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) {
          v = static_cast<E>(i);
          return;
        }
      n.Fail("unknown value \"" + s + "\"");
    }
    v = static_cast<E>(n.AsInt());
  }
  static void Copy(E& d, const E& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
  static void Read(std::string& v, const DataNode& n, LoadContext&) { v = n.AsString(); }
  static void Copy(std::string& d, const std::string& s, const CloneContext&) { d = s; }
};

namespace detail {
void ReadFloats(const DataNode& n, float* out, std::size_t count);
}

template <>
struct FieldTraits<Vec2> {
  static void Read(Vec2& v, const DataNode& n, LoadContext&) { detail::ReadFloats(n, &v.x, 2); }
  static void Copy(Vec2& d, const Vec2& s, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
  static void Read(Vec3& v, const DataNode& n, LoadContext&) { detail::ReadFloats(n, &v.x, 3); }
  static void Copy(Vec3& d, const Vec3& s, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec4> {
  static void Read(Vec4& v, const DataNode& n, LoadContext&) { detail::ReadFloats(n, &v.x, 4); }
  static void Copy(Vec4& d, const Vec4& s, const CloneContext&) { d = s; }
};
// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldTraits<Quat> {
  static void Read(Quat& v, const DataNode& n, LoadContext&) {
    Vec3 e;
    detail::ReadFloats(n, &e.x, 3);
    v = math::Euler(e);
  }
  static void Copy(Quat& d, const Quat& s, const CloneContext&) { d = s; }
};
// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static void Read(Color& v, const DataNode& n, LoadContext&);
  static void Copy(Color& d, const Color& s, const CloneContext&) { d = s; }
};

// References to entities or components: a path inside the same file ("Car/Body"), "." for the
// file's root, or {"template": "Name"} for a template. null leaves the reference empty.
template <class T>
struct FieldTraits<Ref<T>> {
  static void Read(Ref<T>& v, const DataNode& n, LoadContext& ctx);
  static void Copy(Ref<T>& d, const Ref<T>& s, const CloneContext& ctx) {
    d = static_cast<T*>(ctx.Map(s.get()));
  }
};

// Shared resources (clips, materials, meshes, controllers) by name, through the asset registry.
class Asset;
namespace detail {
std::shared_ptr<Asset> LoadAssetByType(const std::type_info& type, const std::string& name, const DataNode& node);
}
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
  static void Read(std::shared_ptr<T>& v, const DataNode& n, LoadContext&) {
    if (n.isNull()) {
      v.reset();
      return;
    }
    v = std::static_pointer_cast<T>(detail::LoadAssetByType(typeid(T), n.AsString(), n));
  }
  static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const CloneContext&) { d = s; }
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
  static void Read(std::vector<T, A>& v, const DataNode& n, LoadContext& ctx) {
    if (!n.isArray()) n.Fail("expected a list, found " + n.TypeName());
    v.clear();
    v.resize(n.size());
    for (std::size_t i = 0; i < v.size(); ++i) FieldTraits<T>::Read(v[i], n[i], ctx);
  }
  static void Copy(std::vector<T, A>& d, const std::vector<T, A>& s, const CloneContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], ctx);
  }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
  static void Read(std::array<T, N>& v, const DataNode& n, LoadContext& ctx) {
    if (!n.isArray()) n.Fail("expected a list, found " + n.TypeName());
    if (n.size() > N) n.Fail("expected at most " + std::to_string(N) + " entries");
    for (std::size_t i = 0; i < n.size(); ++i) FieldTraits<T>::Read(v[i], n[i], ctx);
  }
  static void Copy(std::array<T, N>& d, const std::array<T, N>& s, const CloneContext& ctx) {
    for (std::size_t i = 0; i < N; ++i) FieldTraits<T>::Copy(d[i], s[i], ctx);
  }
};

template <Record R>
struct FieldTraits<R> {
  static void Read(R& v, const DataNode& n, LoadContext& ctx) { RecordInfo<R>::Get().Read(v, n, ctx); }
  static void Copy(R& d, const R& s, const CloneContext& ctx) { RecordInfo<R>::Get().Copy(d, s, ctx); }
};

// ---- operations ----------------------------------------------------------------------------

using MethodThunk = void (*)(Component*, const MessageArg&);
using RoutineThunk = Routine (*)(Component*);

struct MethodInfo {
  std::string name;
  MessageId id;
  MethodThunk call = nullptr;      // set for plain operations
  RoutineThunk routine = nullptr;  // set for timed routines
};

namespace detail {
template <class A>
A ConvertArg(const MessageArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
  } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
    if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
    if (auto* b = std::get_if<bool>(&a)) return static_cast<D>(*b);
    return D{};
  } else if constexpr (std::is_floating_point_v<D>) {
    if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
    if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
    return D{};
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
  } else if constexpr (std::is_pointer_v<D>) {
    if (auto* o = std::get_if<Object*>(&a)) return dynamic_cast<D>(*o);
    return nullptr;
  } else {
    static_assert(sizeof(D) == 0, "unsupported message argument type");
  }
}

template <auto M>
struct MethodAdapter;
template <class C, class R, R (C::*M)()>
struct MethodAdapter<M> {
  using Class = C;
  using Result = R;
  static void Call(Component* c, const MessageArg&) { (static_cast<C*>(c)->*M)(); }
  static R Start(Component* c) { return (static_cast<C*>(c)->*M)(); }
};
template <class C, class R, class A, R (C::*M)(A)>
struct MethodAdapter<M> {
  using Class = C;
  using Result = R;
  static void Call(Component* c, const MessageArg& a) { (static_cast<C*>(c)->*M)(ConvertArg<A>(a)); }
  static R Start(Component* c) { return (static_cast<C*>(c)->*M)(std::decay_t<A>{}); }
};
}  // namespace detail

// Which per-frame lists a type belongs to: only types that override a step are visited.
enum CallbackFlags : uint32_t {
  kCallUpdate = 1u << 0,
  kCallFixedUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
  kCallWillRender = 1u << 3,
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  Component* (*create)() = nullptr;  // null for abstract types
  uint32_t callbacks = 0;
  std::vector<FieldInfo> fields;  // own fields only; FindField walks the bases
  std::vector<MethodInfo> methods;  // own and inherited, overrides replace
  std::vector<int> methodIndex;     // MessageId value -> index into methods, -1 if none

  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(MessageId id) const {
    uint32_t v = id.value();
    if (v >= methodIndex.size()) return nullptr;
    int i = methodIndex[v];
    return i < 0 ? nullptr : &methods[static_cast<std::size_t>(i)];
  }
  const MethodInfo* FindMethod(std::string_view n) const { return FindMethod(MessageId(n)); }
  void AddMethod(MethodInfo m);
};

// The bit standing for a type in an entity's summary of its component types: a 64-bit Bloom
// filter, so two types may share a bit. A clear bit means the entity has no component of the
// type, which lets a search of the scene pass most entities without looking at their components.
// The root type (Component) has no bit of its own: every component is one, so its bit would be
// set for every entity and a type sharing it would pass them all. A search for it passes every
// entity instead.
inline uint64_t TypeBit(const TypeInfo& t) {
  if (!t.base) return ~uint64_t{0};
  return uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(&t) / alignof(TypeInfo)) % 64);
}
// The bits of a type and all its bases below the root (a component of it is found by a search for
// any of them).
inline uint64_t TypeBits(const TypeInfo& type) {
  uint64_t bits = 0;
  for (const TypeInfo* t = &type; t && t->base; t = t->base) bits |= TypeBit(*t);
  return bits;
}

// Every registered type, by name.
class TypeRegistry {
 public:
  static void Register(TypeInfo& type);
  static const TypeInfo* Find(std::string_view name);
  static const std::vector<TypeInfo*>& All();
  // Puts every Static<T> back to its initial value (a new engine starts from clean statics).
  static void ResetStatics();
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : type_(t) {}
  // A field the scene can set and clones copy. Base-class members are fine.
  template <class C, class M>
  TypeBuilder& Field(const char* name, M C::*ptr) {
    static_assert(std::is_base_of_v<C, T>);
    type_.fields.push_back({name, std::make_unique<MemberField<Component, C, M>>(ptr)});
    return *this;
  }
  // Fields named after their members: t.Fields<&T::a, &T::b>(). Use Field(name, ptr) only
  // where the scene's name differs from the member's.
  template <auto... P>
  TypeBuilder& Fields() {
    (Field(std::string(MemberName<P>()).c_str(), P), ...);
    return *this;
  }
  // Operations named after their members: t.Methods<&T::ApplyDamage, &T::SetHealth>().
  template <auto... M>
  TypeBuilder& Methods() {
    (Method<M>(std::string(MemberName<M>()).c_str()), ...);
    return *this;
  }
  // A named operation: a message receiver or deferred call (no or one argument), or a timed
  // routine (returns Routine) that StartRoutine(name) can start.
  template <auto M>
  TypeBuilder& Method(const char* name) {
    using A = detail::MethodAdapter<M>;
    MethodInfo m{name, MessageId(name), nullptr, nullptr};
    if constexpr (std::is_same_v<typename A::Result, Routine>)
      m.routine = &A::Start;
    else
      m.call = &A::Call;
    type_.AddMethod(std::move(m));
    return *this;
  }

 private:
  TypeInfo& type_;
};

}  // namespace gw
