/*
 * Turns a parsed JSON document into entities and then joins up the references between them. A
 * Loader walks the nodes depth first, creating an entity for each and reading its fields, while
 * references by path are queued because their target may not be built yet; ResolveAll fills them
 * in once the whole tree stands. Guarded wraps that walk, so an error destroys the built roots and
 * comes out naming the file. A finished scene then goes through the caller's hook to activation,
 * and a finished template is adopted by the scene. Build lists use the same document and error
 * wording but create no entities.
 */
#include "platform/data/SceneLoader.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonDocument.h"

namespace gw {

namespace {
// A local static is built on first use, so a module can register from its own static initialiser
// whatever order the source files are initialised in.
std::map<std::string, SceneLoader::SettingsHandler>& SettingsHandlers() {
  static std::map<std::string, SceneLoader::SettingsHandler> h;  // registered once per module
  return h;
}

// Serves one load. It hands itself to the field readers as their LoadContext, so a reader can
// queue a reference or fetch a template without knowing the loader.
class Loader final : public LoadContext {
 public:
  Loader(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

  // Scene files: build every root; template files: one root.
  void BuildScene(const DataNode& root) {
    if (!root.isObject()) root.Fail("a scene file must be an object with \"entities\"");
    // Settings are handled in a pass of their own, so they come before the entities wherever
    // "entities" stands in the file.
    root.ForEachMember([&](const std::string& key, const DataNode& v) {
      if (key == "entities") return;
      auto it = SettingsHandlers().find(key);
      if (it == SettingsHandlers().end()) v.Fail("unknown scene setting \"" + key + "\"");
      it->second(scene_.engine(), v);
    });
    DataNode ents = root.Get("entities");
    // Raised on the root, which has a path to report even when the member is missing.
    if (!ents.isArray()) root.Fail("\"entities\" must be a list");
    for (std::size_t i = 0; i < ents.size(); ++i) roots_.push_back(BuildNode(ents[i], nullptr));
    // With no template root, a path starts with the name of one of the file's roots.
    ResolveAll(nullptr);
  }

  Entity* BuildTemplate(const DataNode& root) {
    Entity* e = BuildNode(root, nullptr);
    roots_.push_back(e);
    // Here paths start at the template root itself, so they do not repeat its name.
    ResolveAll(e);
    return e;
  }

  // The kind of node is checked now and the path looked up later. The queued node looks into the
  // document's tree, so the JsonDocument must outlive ResolveAll.
  void DeferEntity(const DataNode& node, std::function<void(Entity*)> assign) override {
    if (!node.isString()) node.Fail("expected a path to an entity, or {\"template\": name}");
    deferred_.push_back({node, std::move(assign)});
  }

  // An error inside the template's file is raised again on the node that named the template.
  // Passed on unchanged, it would reach Guarded with a path from the template's file and be
  // labelled with this file's name.
  Entity* FindTemplate(const DataNode& node, const std::string& name) override {
    try {
      return scene_.engine().assets().FindTemplate(name);
    } catch (const DataError& e) {
      node.Fail("template \"" + name + "\" cannot be loaded: " + e.what());
    }
  }

  const std::vector<Entity*>& roots() const { return roots_; }

 private:
  struct Deferred {
    DataNode node;
    std::function<void(Entity*)> assign;
  };

  // Must stay in step with BuildNode: a key that is read there but not listed here is rejected
  // before the reading starts.
  static const std::vector<std::string>& NodeKeys() {
    static const std::vector<std::string> k{"name", "tag", "layer", "active", "static", "position", "rotation",
                                            "scale", "components", "children", "template", "overrides"};
    return k;
  }

  // Recurses through "children"; the depth is bounded because JsonDocument refuses text nested
  // beyond kMaxDepth. The order matters: the entity or clone comes first, then the node's own
  // values over it, then overrides, added components and added children.
  Entity* BuildNode(const DataNode& n, Transform* parent) {
    if (!n.isObject()) n.Fail("an entity must be an object");
    n.ForEachMember([&](const std::string& key, const DataNode& v) {
      for (auto& k : NodeKeys())
        if (k == key) return;
      v.Fail("unknown entity key \"" + key + "\"");
    });
    Entity* e;
    if (n.Has("template")) {
      DataNode tn = n.Get("template");
      Entity* t = FindTemplate(tn, tn.AsString());
      e = scene_.CloneDetached(*t, parent);
    } else {
      e = scene_.CreateDetached(n.Has("name") ? n.Get("name").AsString() : "Entity", parent);
    }
    // Recorded as soon as it exists, so a failure in any later step can still destroy it. Children
    // need no entry, since they go with their root's tree.
    if (!parent) pendingRoots_.push_back(e);
    if (n.Has("name")) e->name = n.Get("name").AsString();
    if (n.Has("tag")) e->tag = n.Get("tag").AsString();
    if (n.Has("layer")) {
      int layer = n.Get("layer").AsInt();
      if (layer < 0 || layer > 31) n.Get("layer").Fail("layer must be 0 to 31");
      e->SetLayer(layer);
    }
    if (n.Has("active")) e->SetActive(n.Get("active").AsBool());
    if (n.Has("static")) e->isStatic = n.Get("static").AsBool();
    Transform& t = e->transform();
    if (n.Has("position")) {
      Vec3 p;
      FieldTraits<Vec3>::Read(p, n.Get("position"), *this);
      t.SetLocalPosition(p);
    }
    if (n.Has("rotation")) {
      Quat q;
      FieldTraits<Quat>::Read(q, n.Get("rotation"), *this);
      t.SetLocalRotation(q);
    }
    if (n.Has("scale")) {
      Vec3 s;
      FieldTraits<Vec3>::Read(s, n.Get("scale"), *this);
      t.SetLocalScale(s);
    }
    // Runs before this node's components and children are added, so an override's path and
    // component are looked up among what the template supplied.
    if (n.Has("overrides")) {
      DataNode ov = n.Get("overrides");
      if (!ov.isArray()) ov.Fail("\"overrides\" must be a list");
      for (std::size_t i = 0; i < ov.size(); ++i) ApplyOverride(*e, ov[i]);
    }
    if (n.Has("components")) {
      DataNode cs = n.Get("components");
      if (!cs.isArray()) cs.Fail("\"components\" must be a list");
      for (std::size_t i = 0; i < cs.size(); ++i) BuildComponent(*e, cs[i]);
    }
    if (n.Has("children")) {
      DataNode ch = n.Get("children");
      if (!ch.isArray()) ch.Fail("\"children\" must be a list");
      for (std::size_t i = 0; i < ch.size(); ++i) BuildNode(ch[i], &e->transform());
    }
    return e;
  }

  void BuildComponent(Entity& e, const DataNode& n) {
    if (!n.isObject()) n.Fail("a component must be an object with \"type\"");
    DataNode tn = n.Get("type");
    if (!tn.valid()) n.Fail("a component needs a \"type\"");
    std::string typeName = tn.AsString();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) tn.Fail("unknown component \"" + typeName + "\"");
    Component* c = nullptr;
    // The entity already has its transform, so a "Transform" entry fills in that one instead of
    // adding a second.
    if (type == &Transform::StaticType()) {
      c = &e.transform();
    } else {
      if (!type->create) tn.Fail("component \"" + typeName + "\" cannot be created (abstract type)");
      c = e.AddComponent(*type);  // building: no creation step yet
    }
    ReadFields(*c, *type, n, true);
  }

  // `allowMeta` is true for the component object itself, where "type" and "fields" have a special
  // meaning. The nested call passes false, so inside "fields" both are looked up as ordinary field
  // names. "enabled" is taken as the component's switch at either level.
  void ReadFields(Component& c, const TypeInfo& type, const DataNode& n, bool allowMeta) {
    n.ForEachMember([&](const std::string& key, const DataNode& v) {
      if (allowMeta && key == "type") return;
      // "fields" holds fields whose names the component object itself reserves (a light's or
      // a joint's "type").
      if (allowMeta && key == "fields") {
        if (!v.isObject()) v.Fail("\"fields\" must be an object");
        ReadFields(c, type, v, false);
        return;
      }
      if (key == "enabled") {
        c.SetEnabled(v.AsBool());
        return;
      }
      const FieldInfo* f = type.FindField(key);
      if (!f) v.Fail("unknown field \"" + key + "\" of " + type.name);
      // The loader goes along as context, which is how a reader reaches DeferEntity and
      // FindTemplate.
      f->ops->Read(&c, v, *this);
    });
  }

  // An override without "path" applies to the instance root, through the path ".".
  void ApplyOverride(Entity& root, const DataNode& n) {
    if (!n.isObject()) n.Fail("an override must be an object");
    std::string path = n.Has("path") ? n.Get("path").AsString() : ".";
    Transform* t = root.transform().Find(path);
    if (!t) n.Get("path").Fail("no entity \"" + path + "\" in the template");
    Entity& target = t->entity();
    if (n.Has("active")) target.SetActive(n.Get("active").AsBool());
    if (n.Has("name")) target.name = n.Get("name").AsString();
    if (n.Has("position")) {
      Vec3 p;
      FieldTraits<Vec3>::Read(p, n.Get("position"), *this);
      target.transform().SetLocalPosition(p);
    }
    if (n.Has("rotation")) {
      Quat q;
      FieldTraits<Quat>::Read(q, n.Get("rotation"), *this);
      target.transform().SetLocalRotation(q);
    }
    // An entry without "component" ends here, having changed the entity alone.
    if (!n.Has("component")) return;
    std::string typeName = n.Get("component").AsString();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) n.Get("component").Fail("unknown component \"" + typeName + "\"");
    Component* c = nullptr;
    // IsA also accepts a derived component, and the first match in the entity's list wins.
    // ReadFields then gets the named type, so naming a base type offers the fields that the base's
    // TypeInfo finds.
    for (auto& comp : target.components())
      if (comp->GetType().IsA(*type)) {
        c = comp.get();
        break;
      }
    if (!c) n.Get("component").Fail("entity \"" + target.name + "\" has no " + typeName);
    DataNode fields = n.Get("fields");
    if (fields.valid()) {
      if (!fields.isObject()) fields.Fail("\"fields\" must be an object");
      ReadFields(*c, *type, fields, false);
    }
  }

  // Returns null when nothing matches, and ResolveAll turns that into an error. For a scene,
  // "Car/Body/Wheel" is split into the root name "Car" and the rest "Body/Wheel", which is
  // searched from that root.
  Entity* ResolvePath(const std::string& path, Entity* templateRoot) const {
    if (templateRoot) {
      Transform* t = templateRoot->transform().Find(path);
      return t ? &t->entity() : nullptr;
    }
    std::string_view p(path);
    std::size_t slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    // Roots may share a name. A bare name gives the first of them, while a longer path moves on to
    // the next namesake when the rest is not found under this one.
    for (Entity* r : pendingRoots_)
      if (r->name == first) {
        if (slash == std::string_view::npos) return r;
        Transform* t = r->transform().Find(p.substr(slash + 1));
        if (t) return &t->entity();
      }
    return nullptr;
  }

  // Call only after the last BuildNode, so that a reference may point forward in the file or to a
  // later root.
  void ResolveAll(Entity* templateRoot) {
    for (auto& d : deferred_) {
      std::string path = d.node.AsString();
      Entity* e = ResolvePath(path, templateRoot);
      if (!e) d.node.Fail("no entity \"" + path + "\" in this file");
      d.assign(e);
    }
    deferred_.clear();
  }

  Scene& scene_;
  std::string file_;
  std::vector<Entity*> roots_;
  // Holds each root from the moment it is created, whereas roots_ gets it only after its node is
  // fully built. A root whose build threw is therefore found here alone, which is why DestroyBuilt
  // works from this list.
  std::vector<Entity*> pendingRoots_;
  std::vector<Deferred> deferred_;

 public:
  void DestroyBuilt() {
    for (Entity* r : pendingRoots_) scene_.DestroyTreeSilently(r);
    pendingRoots_.clear();
    roots_.clear();
  }
};

// Puts the file before the JSON path and keeps the problem apart: "arena.json" and
// "$.entities[0].tag" give "arena.json: $.entities[0].tag".
DataError InFile(const std::string& file, const DataError& e) { return DataError(file + ": " + e.path(), e.problem()); }

// Runs one build of a file's entities; on any error nothing built is left behind and the error
// names the file. The JSON library should not throw past DataNode's checks, but if it ever does,
// it is still an error in this file, not an abort of the game.
template <class Build>
auto Guarded(Loader& loader, const std::string& label, Build&& build) {
  try {
    // The deduced return type lets the same wrapper serve a scene build, which returns nothing,
    // and a template build, which returns its root.
    return build();
  } catch (const DataError& e) {
    loader.DestroyBuilt();
    throw InFile(label, e);
  } catch (const nlohmann::json::exception& e) {
    loader.DestroyBuilt();
    throw DataError(label, e.what());
  }
}

void LoadScene(Scene& scene, const JsonDocument& doc, const std::string& label,
               const std::function<void()>& beforeActivate) {
  Loader loader(scene, label);
  Guarded(loader, label, [&] { loader.BuildScene(doc.root()); });
  // Reached only when the file is built and its references are resolved, so a bad file throws
  // before the hook has touched the previous scene.
  if (beforeActivate) beforeActivate();
  scene.ActivateLoaded(loader.roots());
}

Entity* BuildTemplate(Scene& scene, const JsonDocument& doc, const std::string& label) {
  Loader loader(scene, label);
  return Guarded(loader, label, [&] {
    Entity* root = loader.BuildTemplate(doc.root());
    // Inside the guarded step, so a DataError from the adoption also destroys the tree.
    scene.AdoptTemplate(root);
    return root;
  });
}

// A name's position in the result is its build index, so bad or repeated entries are errors rather
// than being skipped, which would shift the ones after them. For ["arena", "menu", "arena"] the
// error is raised on the third entry.
std::vector<std::string> ParseBuildList(const JsonDocument& doc, const std::string& label) {
  try {
    DataNode root = doc.root();
    if (!root.isObject()) root.Fail("the build list must be an object with \"scenes\"");
    root.ForEachMember([](const std::string& key, const DataNode& v) {
      if (key != "scenes") v.Fail("unknown key \"" + key + "\"");
    });
    DataNode scenes = root.Get("scenes");
    if (!scenes.isArray()) scenes.Fail("\"scenes\" must be a list of scene names");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
      DataNode n = scenes[i];
      std::string name = n.AsString();
      if (!Assets::IsName(name)) n.Fail("\"" + name + "\" is not a scene name");
      for (const auto& earlier : names)
        if (earlier == name) n.Fail("scene \"" + name + "\" is listed twice");
      names.push_back(std::move(name));
    }
    return names;
  } catch (const DataError& e) {
    throw InFile(label, e);
  }
}
}  // namespace

void SceneLoader::RegisterSettings(const std::string& key, SettingsHandler handler) {
  // Registering a key again replaces its earlier handler.
  SettingsHandlers()[key] = std::move(handler);
}

void SceneLoader::LoadSceneText(Scene& scene, const std::string& text, const std::string& label,
                                const std::function<void()>& beforeActivate) {
  // The temporary document lives until LoadScene returns, which keeps its nodes usable throughout.
  // It is parsed before Guarded starts, so a syntax error, which already carries the label, does
  // not get it twice.
  LoadScene(scene, JsonDocument(text, label), label, beforeActivate);
}

void SceneLoader::LoadSceneFile(Scene& scene, const std::string& path, const std::function<void()>& beforeActivate) {
  LoadScene(scene, JsonDocument::FromFile(path), path, beforeActivate);
}

Entity* SceneLoader::LoadTemplateText(Scene& scene, const std::string& text, const std::string& label) {
  return BuildTemplate(scene, JsonDocument(text, label), label);
}

Entity* SceneLoader::LoadTemplateFile(Scene& scene, const std::string& path) {
  return BuildTemplate(scene, JsonDocument::FromFile(path), path);
}

std::vector<std::string> SceneLoader::ReadBuildList(const std::string& path, const std::string& label) {
  return ParseBuildList(JsonDocument::FromFile(path, label), label);
}

std::vector<std::string> SceneLoader::ParseBuildListText(const std::string& text, const std::string& label) {
  return ParseBuildList(JsonDocument(text, label), label);
}

}  // namespace gw
