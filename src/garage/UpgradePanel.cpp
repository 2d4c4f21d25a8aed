#include "garage/UpgradePanel.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "session/CarUpgrades.h"

namespace gw {

GW_REGISTER(UpgradePanel)

void UpgradePanel::Reflect(TypeBuilder<UpgradePanel>& t) {
  t.Fields<&UpgradePanel::upgradesList>()
      // The two-argument operations are called from code (the garage's buttons); a named
      // message carries one argument at most.
      .Methods<&UpgradePanel::DisablePreviewUpgrade, &UpgradePanel::SetUpgradesList>();
}

void UpgradePanel::OnEnable() {
  md = Shader::Find("Mobile/Diffuse");
  g = Shader::Find(kGlowShaderName);
}

void UpgradePanel::SetUpgradesList() {
  setUpgradesList = true;
  CarUpgrades* car = GetComponentInChildren<CarUpgrades>(true);
  if (!car) {
    Log::Error("UpgradePanel: no CarUpgrades among its children", &entity());
    return;
  }
  // The scene gives at least one list per kind; make sure there are five to fill.
  if (upgradesList.size() < kKinds) upgradesList.resize(kKinds);
  const std::vector<Ref<Entity>>* lists[kKinds] = {&car->weaponList, &car->engineList, &car->armorList,
                                                    &car->bumperList, &car->spikesList};
  for (int k = 0; k < kKinds; ++k) {
    std::vector<Ref<Entity>>& into = upgradesList[static_cast<std::size_t>(k)].upgLevel;
    into.insert(into.end(), lists[k]->begin(), lists[k]->end());
  }
}

void UpgradePanel::HideKind(int t) {
  for (Ref<Entity>& model : upgradesList[static_cast<std::size_t>(t)].upgLevel)
    if (Entity* e = model.get()) e->SetActive(false);
}

void UpgradePanel::SetUpgredeLevel(int t, int l) {
  DisablePreviewUpgrade();
  if (!setUpgradesList) SetUpgradesList();
  if (!HasKind(t)) return;
  HideKind(t);
  const std::vector<Ref<Entity>>& models = upgradesList[static_cast<std::size_t>(t)].upgLevel;
  if (l >= 0 && static_cast<std::size_t>(l) < models.size())
    if (Entity* e = models[static_cast<std::size_t>(l)].get()) e->SetActive(true);
}

void UpgradePanel::SetUpgredeLevelPreview(int t, int l) {
  DisablePreviewUpgrade();
  // Before the lists are filled, or for a level the kind does not have, there is nothing to show.
  if (!HasKind(t)) return;
  HideKind(t);
  const std::vector<Ref<Entity>>& models = upgradesList[static_cast<std::size_t>(t)].upgLevel;
  if (l < 0 || static_cast<std::size_t>(l) >= models.size()) return;
  go = models[static_cast<std::size_t>(l)].get();
  if (Entity* e = go.get()) PreviewUpgrade(*e, true);
}

void UpgradePanel::DisablePreviewUpgrade() {
  Entity* e = go.get();
  if (!e) return;
  PreviewUpgrade(*e, false);
  go = nullptr;
}

void UpgradePanel::PreviewUpgrade(Entity& cgo, bool p) {
  // The model is hidden until the end of a preview, so its renderers are looked for inactive too.
  std::vector<Renderer*> renderers;
  cgo.GetComponentsInChildren<Renderer>(renderers, true);
  for (Renderer* r : renderers)
    for (const std::shared_ptr<Material>& m : r->materials()) m->SetShader(p ? g : md);
  cgo.SetActive(p);
}

}  // namespace gw
