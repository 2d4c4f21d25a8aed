#pragma once
// Builds scenes and templates from JSON. A load fails whole: on any error nothing of the file
// is left in the scene, and the DataError names the file, the JSON path and the problem.
//
// Entity node:
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true, "static": false,
//     "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Rigidbody", "enabled": true, "mass": 1500 },
//                     { "type": "Light", "fields": { "type": "Directional" } } ],
//     "children": [ ... ] }
// Template instance: { "template": "Enemy", "name": ..., "position": ...,
//     "overrides": [ { "path": "Body", "component": "Rigidbody", "fields": { "mass": 80 } } ],
//     "components": [ ...added to the instance root... ], "children": [ ...added... ] }
// Scene file: { "entities": [ node, ... ], "physics": { "collisionMatrix": ... } }
// Template file: one node (the template root).
// References in fields: "Path/From/File/Root" ("." is the file root), or {"template": "Name"}.
#include <functional>
#include <string>
#include <vector>

namespace gw {

class Scene;
class Entity;
class Assets;
class Engine;
class DataNode;

class SceneLoader {
 public:
  // Build the entities of a scene file into `scene` and run their creation steps.
  // `beforeActivate` runs after the whole file is built and checked, before any creation step
  // (the engine unloads the previous scene there).
  static void LoadSceneFile(Scene& scene, const std::string& path, const std::function<void()>& beforeActivate = {});
  // Same from text (tests); `label` stands for the file name in errors.
  static void LoadSceneText(Scene& scene, const std::string& json, const std::string& label,
                            const std::function<void()>& beforeActivate = {});
  // Build a template tree (inactive, never awake) from a template file.
  static Entity* LoadTemplateFile(Scene& scene, const std::string& path);
  static Entity* LoadTemplateText(Scene& scene, const std::string& json, const std::string& label);
  // The scene names of a build list ({"scenes": ["arena", ...]}), in build-index order. Whole or
  // nothing: any bad entry throws DataError naming `label`, the JSON path and the problem.
  static std::vector<std::string> ReadBuildList(const std::string& path, const std::string& label);
  static std::vector<std::string> ParseBuildListText(const std::string& text, const std::string& label);
  // Scene-wide settings blocks ("physics", "navigation", "render", ...) go to the handler that
  // a module registered for that key; an unknown key is an error. Handlers run before any
  // entity is built and must not keep the node.
  using SettingsHandler = std::function<void(Engine& engine, const DataNode& node)>;
  static void RegisterSettings(const std::string& key, SettingsHandler handler);
};

}  // namespace gw
