#pragma once
// Shows a car's upgrade models in the garage: one level of a kind at a time, or a preview of a
// level with the glow shader that goes back to the plain shader when the preview ends. Sits on
// an entity whose children include the car with its CarUpgrades.
//
// Kinds (the index t): 0 weapon, 1 engine, 2 armour, 3 bumper, 4 spikes.
#include <memory>
#include <vector>

#include "garage/UpgradesType.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"

namespace gw {

class UpgradePanel : public Component {
  GW_COMPONENT(UpgradePanel, Component)

  Ref<Entity> go;                    // the model being previewed, if any
  std::shared_ptr<Shader> md;        // the plain shader, "Mobile/Diffuse"
  std::shared_ptr<Shader> g;         // the glow shader
  std::vector<UpgradesType> upgradesList;  // the model lists by kind, at least five
  bool setUpgradesList = false;      // upgradesList has been filled from CarUpgrades

  static constexpr int kKinds = 5;

  void OnEnable() override;

  void SetUpgredeLevel(int t, int l);
  void SetUpgredeLevelPreview(int t, int l);
  void DisablePreviewUpgrade();
  void SetUpgradesList();

  static void Reflect(TypeBuilder<UpgradePanel>& t);

 private:
  void PreviewUpgrade(Entity& cgo, bool p);
  void HideKind(int t);
  bool HasKind(int t) const { return t >= 0 && static_cast<std::size_t>(t) < upgradesList.size(); }
};

}  // namespace gw
