/*
 * Connects the "ads" block of scene data to the local ad provider: the registered callback writes
 * each known member straight into the live settings and fails on an unknown one.
 */
#include "platform/ads/PlatformAdsTypes.h"

#include "platform/ads/AdProvider.h"
#include "platform/core/DataNode.h"
#include "platform/data/SceneLoader.h"

namespace gw {

void RegisterPlatformAdsTypes() {
  SceneLoader::RegisterSettings("ads", [](Engine& engine, const DataNode& node) {
    ads::LocalAdProvider* local = engine.GetSystem<ads::AdsSystem>().local();
    if (!node.isObject()) node.Fail("expected an object, found " + node.TypeName());
    node.ForEachMember([&](const std::string& key, const DataNode& v) {
      if (!local) return;  // another provider has its own configuration
      // The provider reads these as it needs them: a new loadDelay leaves loads already pending
      // alone, and the two texts count only until the house ad canvas is built.
      ads::LocalAdSettings& s = local->settings();
      if (key == "loadDelay")
        s.loadDelay = v.AsDouble();
      else if (key == "initDelay")
        s.initDelay = v.AsDouble();
      else if (key == "failLoads")
        s.failLoads = v.AsBool();
      else if (key == "interstitialAutoClose")
        s.interstitialAutoClose = v.AsDouble();
      else if (key == "bannerText")
        s.bannerText = v.AsString();
      else if (key == "interstitialText")
        s.interstitialText = v.AsString();
      else
        v.Fail("unknown ads setting \"" + key + "\"");
    });
  });
}

}  // namespace gw
