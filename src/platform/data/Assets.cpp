/*
 * Turns asset names into live objects, loading each on first request and returning the kept result
 * afterwards. Template trees are built through SceneLoader into the engine's scene and kept by
 * name; other assets come from a loader looked up by type and are cached under type and name. The
 * loader table is shared by all Assets objects, and a type must be registered before its first
 * uncached load.
 */
#include "platform/data/Assets.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/data/SceneLoader.h"

namespace gw {

namespace {
std::map<std::type_index, AssetLoader>& Loaders() {
  static std::map<std::type_index, AssetLoader> l;  // registered once per module
  return l;
}
}  // namespace

Assets::Assets(Engine& engine, std::string sourceDir, std::string buildDir)
    : engine_(engine), sourceDir_(std::move(sourceDir)), buildDir_(std::move(buildDir)) {}

Assets::~Assets() = default;

bool Assets::IsName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  // The explicit length 3 keeps the NUL character in the searched set; built from the bare
  // literal, the view would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string Assets::Resolve(const std::string& relative) const {
  std::filesystem::path rel(relative);
  bool escapes = rel.is_absolute() || relative.find('\\') != std::string::npos;
  // Compared part by part, so "a..b" passes while "a/../b" is refused.
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) throw DataError(relative, "not a path inside the assets folder");
  // error_code forms: a folder that cannot be searched is "not there", not an exception out of
  // a loader that only expects DataError.
  std::error_code ec;
  std::string a = sourceDir_ + "/" + relative;
  if (std::filesystem::exists(a, ec)) return a;
  std::string b = buildDir_ + "/" + relative;
  if (std::filesystem::exists(b, ec)) return b;
  return a;
}

bool Assets::HasTemplate(const std::string& name) const {
  if (!IsName(name)) return false;
  std::error_code ec;
  return templates_.count(name) || std::filesystem::exists(sourceDir_ + "/templates/" + name + ".json", ec);
}

Entity* Assets::FindTemplate(const std::string& name) {
  auto it = templates_.find(name);
  if (it != templates_.end() && it->second) return it->second;
  // A load can ask for further templates: if a needs b and b needs a, the list holds a, b and the
  // message reads "a -> b -> a".
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) != loadingTemplates_.end()) {
    std::string chain;
    for (auto& n : loadingTemplates_) chain += n + " -> ";
    throw DataError("templates/" + name + ".json", "template cycle: " + chain + name);
  }
  if (!IsName(name)) throw DataError(name, "not a template name");
  loadingTemplates_.push_back(name);
  Entity* root = nullptr;
  try {
    root = SceneLoader::LoadTemplateFile(engine_.scene(), sourceDir_ + "/templates/" + name + ".json");
  } catch (...) {
    // Without this, a retry after a failed load would be reported as a cycle.
    loadingTemplates_.pop_back();
    throw;
  }
  loadingTemplates_.pop_back();
  templates_[name] = root;
  return root;
}

std::shared_ptr<Asset> Assets::LoadByType(std::type_index type, const std::string& name) {
  auto key = std::make_pair(type, name);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  auto l = Loaders().find(type);
  if (l == Loaders().end()) throw DataError(name, "no loader for this kind of asset");
  std::shared_ptr<Asset> a = l->second(*this, name);
  if (!a) throw DataError(name, "asset not found");
  if (a->name.empty()) a->name = name;
  cache_[key] = a;
  return a;
}

void Assets::Add(std::type_index type, std::shared_ptr<Asset> asset) {
  // The key is read before the assignment empties the pointer, so asset must not be null. An entry
  // with the same type and name is replaced.
  cache_[std::make_pair(type, asset->name)] = std::move(asset);
}

void Assets::RegisterLoader(std::type_index type, AssetLoader loader) { Loaders()[type] = std::move(loader); }

namespace detail {
std::shared_ptr<Asset> LoadAssetByType(const std::type_info& type, const std::string& name, const DataNode& node) {
  try {
    return Engine::Get().assets().LoadByType(type, name);
  } catch (const DataError& e) {
    node.Fail("asset \"" + name + "\": " + e.problem());
  }
}
}  // namespace detail

}  // namespace gw
