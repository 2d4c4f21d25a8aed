#include "ads/AdsTypes.h"

// Registers this folder's component types with the engine's type registry, and the scene
// settings block "adUnits" { "bannerId", "intId", "rewId" } that sets the ad unit identifiers.
#include "ads/GoogleMobileAdsManager.h"
#include "platform/core/DataNode.h"
#include "platform/data/SceneLoader.h"

namespace gw {
void RegisterAdsTypes() {
  RegisterTypes<GoogleMobileAdsManager>();
  SceneLoader::RegisterSettings("adUnits", [](Engine&, const DataNode& node) {
    if (!node.isObject()) node.Fail("expected an object, found " + node.TypeName());
    node.ForEachMember([](const std::string& key, const DataNode& v) {
      if (key == "bannerId")
        GoogleMobileAdsManager::bannerId = v.AsString();
      else if (key == "intId")
        GoogleMobileAdsManager::intId = v.AsString();
      else if (key == "rewId")
        GoogleMobileAdsManager::rewId = v.AsString();
      else
        v.Fail("unknown ad unit \"" + key + "\"");
    });
  });
}
}  // namespace gw
