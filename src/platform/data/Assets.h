#pragma once
// Named resources: templates (entity trees in assets/templates/<name>.json) and shared assets
// (clips, meshes, materials, animation controllers) made by loaders that modules register.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace gw {

class Engine;
class Entity;

class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;
};

class Assets;
using AssetLoader = std::function<std::shared_ptr<Asset>(Assets& assets, const std::string& name)>;

class Assets {
 public:
  Assets(Engine& engine, std::string sourceDir, std::string buildDir);
  ~Assets();

  // assets/ in the source tree (scenes, templates, controllers) and the build tree's generated
  // assets (clips, caches).
  const std::string& sourceDir() const { return sourceDir_; }
  const std::string& buildDir() const { return buildDir_; }
  // Path of a file under the source assets, or under the build assets if it exists only there.
  // Throws DataError for a path that would leave the assets folders (absolute, or with "..").
  std::string Resolve(const std::string& relative) const;

  // Scenes, templates and other assets are named, not given as paths: a name has no folder
  // separators, does not start with a dot and is not empty. Names come from data files and the
  // command line, and must not reach files outside assets/.
  static bool IsName(std::string_view name);

  // A template root by name; loaded on first use and kept for the engine's life. Throws
  // DataError (file, JSON path, problem) if the file is missing or bad.
  Entity* FindTemplate(const std::string& name);
  bool HasTemplate(const std::string& name) const;

  // A shared asset by name, made by the loader registered for T and cached.
  template <class T>
  std::shared_ptr<T> Load(const std::string& name) {
    return std::static_pointer_cast<T>(LoadByType(typeid(T), name));
  }
  std::shared_ptr<Asset> LoadByType(std::type_index type, const std::string& name);
  // Put an asset in the cache by hand (procedural content, tests).
  void Add(std::type_index type, std::shared_ptr<Asset> asset);
  template <class T>
  void Add(std::shared_ptr<T> asset) {
    Add(typeid(T), std::move(asset));
  }

  // Loaders are registered once per process by each module's type registration.
  static void RegisterLoader(std::type_index type, AssetLoader loader);
  template <class T>
  static void RegisterLoader(AssetLoader loader) {
    RegisterLoader(typeid(T), std::move(loader));
  }

 private:
  Engine& engine_;
  std::string sourceDir_;
  std::string buildDir_;
  std::map<std::string, Entity*> templates_;
  std::vector<std::string> loadingTemplates_;  // to catch template cycles
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
};

}  // namespace gw
