/*
 * Keeps the process-wide tables behind reflection (interned operation names, registered types, the
 * list of statics) and reads number lists and colours from scene data. A MessageId's value indexes
 * a type's methodIndex, so once a name is interned its method is found without comparing strings.
 * The name and type tables are built on first use, so code running during static initialisation
 * can already fill them.
 */
#include "platform/core/Reflect.h"

#include <map>

#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

namespace {
// Interned operation names. Process-wide and append-only: an id, once handed out, names the
// same operation for the life of the program, across engines.
struct NameTable {
  std::map<std::string, uint32_t, std::less<>> ids;
  // Slot 0 is taken by the empty name, so the first real name gets id 1 and 0 can mean no name.
  std::vector<std::string> names{""};
};
NameTable& Names() {
  static NameTable t;
  return t;
}
struct Registry {
  std::vector<TypeInfo*> types;
  std::map<std::string, TypeInfo*, std::less<>> byName;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

MessageId::MessageId(std::string_view name) {
  if (name.empty()) return;
  auto& t = Names();
  auto it = t.ids.find(name);
  if (it != t.ids.end()) {
    value_ = it->second;
    return;
  }
  value_ = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), value_);
}

const std::string& MessageId::name() const { return Names().names[value_]; }

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
  // Goes from the type itself up to the root, so a field hides one of the same name in a base.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

void TypeInfo::AddMethod(MethodInfo m) {
  uint32_t v = m.id.value();
  // Ids are shared by all types, so gaps are filled with -1: adding id 5 to an empty index makes
  // six entries, and only the last is then set.
  if (v >= methodIndex.size()) methodIndex.resize(v + 1, -1);
  if (methodIndex[v] >= 0) {
    methods[static_cast<std::size_t>(methodIndex[v])] = std::move(m);  // an override replaces the base's
    return;
  }
  methodIndex[v] = static_cast<int>(methods.size());
  methods.push_back(std::move(m));
}

void TypeRegistry::Register(TypeInfo& type) {
  auto& r = Reg();
  // The first type registered under a name stays; a later one with that name is ignored.
  if (r.byName.count(type.name)) return;
  r.types.push_back(&type);
  r.byName.emplace(type.name, &type);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  auto& r = Reg();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<TypeInfo*>& TypeRegistry::All() { return Reg().types; }

void TypeRegistry::ResetStatics() { StaticBase::ResetAll(); }

namespace {
// Head of the list of every Static<T>. A plain pointer is constant-initialised, so statics of
// any translation unit can link themselves in during static initialisation in any order.
StaticBase* gStatics = nullptr;
}  // namespace

StaticBase::StaticBase() : next_(gStatics) { gStatics = this; }

void StaticBase::ResetAll() {
  // Each constructor links in at the head, so the newest static is reset first.
  for (StaticBase* s = gStatics; s; s = s->next_) s->Reset();
}

namespace detail {
void ReadFloats(const DataNode& n, float* out, std::size_t count) {
  if (!n.isArray()) n.Fail("expected a list of " + std::to_string(count) + " numbers, found " + n.TypeName());
  if (n.size() != count) n.Fail("expected " + std::to_string(count) + " numbers, found " + std::to_string(n.size()));
  for (std::size_t i = 0; i < count; ++i) out[i] = n[i].AsFloat();
}
}  // namespace detail

void FieldTraits<Color>::Read(Color& v, const DataNode& n, LoadContext&) {
  if (n.isString()) {
    std::string s = n.AsString();
    auto hex = [&](std::size_t i) -> float {
      auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        n.Fail("bad colour \"" + s + "\"");
      };
      // Two digits make one byte scaled to 0..1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about
      // 0.502.
      return static_cast<float>(digit(s[i]) * 16 + digit(s[i + 1])) / 255.0f;
    };
    // Checked before any indexing: hex reads s[i + 1], which stays in range for pairs starting at
    // 1, 3, 5 and, with nine characters, 7.
    if (s.size() != 7 && s.size() != 9) n.Fail("bad colour \"" + s + "\" (expected #rrggbb or #rrggbbaa)");
    if (s[0] != '#') n.Fail("bad colour \"" + s + "\"");
    v = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    return;
  }
  if (!n.isArray() || (n.size() != 3 && n.size() != 4)) n.Fail("expected a colour [r, g, b] or [r, g, b, a]");
  v = Color(n[0].AsFloat(), n[1].AsFloat(), n[2].AsFloat(), n.size() == 4 ? n[3].AsFloat() : 1.0f);
}

}  // namespace gw
