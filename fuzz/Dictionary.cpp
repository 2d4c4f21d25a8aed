// Prints a libFuzzer dictionary: every registered component type and field name, and the keys
// the loaders read, each as a quoted JSON string so that the fuzzer splices whole names.
#include <iostream>
#include <set>
#include <string>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Reflect.h"

int main() {
  gw::RegisterPlatformTypes();
  gw::RegisterGameTypes();
  std::set<std::string> words{
      // entity nodes, components, overrides, scene files and the build list
      "name", "tag", "layer", "active", "static", "position", "rotation", "scale", "components", "children",
      "template", "overrides", "path", "component", "fields", "type", "enabled", "entities", "scenes",
      // animation controllers
      "states", "defaultState", "transitions", "parameters", "param", "int", "trigger", "default", "clips", "clip",
      "events", "curves", "duration", "speed", "loop", "time", "from", "to", "conditions", "equals", "notEquals",
      "exitTime"};
  for (const gw::TypeInfo* t : gw::TypeRegistry::All()) {
    words.insert(t->name);
    for (const auto& f : t->fields) words.insert(f.name);
  }
  for (const auto& w : words) {
    std::cout << "\"\\\"";
    for (char c : w) {
      if (c == '"' || c == '\\') std::cout << '\\';
      std::cout << c;
    }
    std::cout << "\\\"\"\n";
  }
  return 0;
}
