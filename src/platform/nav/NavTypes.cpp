/*
 * Makes NavMeshAgent known to the type registry and hooks a reader for the scene's "navigation"
 * block into the scene loader. The reader starts from default settings, overwrites the ones the
 * block names, checks the result as a whole and only then hands it to the NavMeshSystem.
 */
#include "platform/nav/NavTypes.h"

#include "platform/core/DataNode.h"
#include "platform/data/SceneLoader.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSystem.h"

namespace gw {

namespace {
void ReadNavigationSettings(Engine& engine, const DataNode& n) {
  if (!n.isObject()) n.Fail("expected an object, found " + n.TypeName());
  NavBuildSettings s;
  n.ForEachMember([&](const std::string& key, const DataNode& v) {
    if (key == "cellSize") s.cellSize = v.AsFloat();
    else if (key == "cellHeight") s.cellHeight = v.AsFloat();
    else if (key == "agentRadius") s.agentRadius = v.AsFloat();
    else if (key == "agentHeight") s.agentHeight = v.AsFloat();
    else if (key == "agentMaxClimb") s.agentMaxClimb = v.AsFloat();
    else if (key == "agentMaxSlope") s.agentMaxSlope = v.AsFloat();
    else if (key == "tileSize") s.tileSize = v.AsInt();
    else v.Fail("unknown navigation setting \"" + key + "\"");
  });
  // Checked after the loop because keys may be omitted or come in any order. The float tests are
  // negated comparisons so that NaN, which fails every comparison, is refused too.
  if (!(s.cellSize >= 0.05f) || !(s.cellHeight >= 0.05f) || s.tileSize < 16 || s.tileSize > 1024 ||
      !(s.agentHeight > 0) || !(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0) || !(s.agentMaxSlope > 0) ||
      !(s.agentMaxSlope < 90))
    n.Fail("navigation settings out of range");
  engine.GetSystem<NavMeshSystem>().SetSceneSettings(s);
}
}  // namespace

void RegisterPlatformNavTypes() {
  RegisterTypes<NavMeshAgent>();
  SceneLoader::RegisterSettings("navigation", &ReadNavigationSettings);
}

}  // namespace gw
