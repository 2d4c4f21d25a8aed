/*
 * Runs the garage: picks a car, stores the choice and shows its models, stats and upgrade
 * previews. ShowCar is the centre: Start and both arrows lead to it, and it switches the panels,
 * saves the car and resets the previews before drawing the fitted state. The kind buttons go to
 * PreviewKind, which counts through the levels in `preview` and draws over the fitted models.
 * `car` selects the panel for all of this, so it has to stay a valid index into `panels`.
 */
#include "garage/GarageScreen.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "session/GameBalance.h"
#include "session/GuiManager.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(GarageScreen)

void GarageScreen::Reflect(TypeBuilder<GarageScreen>& t) {
  t.Fields<&GarageScreen::panels, &GarageScreen::turntable, &GarageScreen::turnSpeed, &GarageScreen::btnPrev,
      &GarageScreen::btnNext, &GarageScreen::kindButtons, &GarageScreen::labelCar, &GarageScreen::labelStats,
      &GarageScreen::labelUpgrade>();
}

namespace {
// The row is the language (0 English, otherwise Chinese), the column the upgrade kind.
constexpr const char* kKindNames[2][UpgradePanel::kKinds] = {
    {"Weapon", "Engine", "Armour", "Bumper", "Spikes"}, {"武器", "引擎", "装甲", "保险杠", "尖刺"}};
}  // namespace

void GarageScreen::Start() {
  // The listeners hold a Ref instead of `this`, so a click that comes after the screen is gone
  // does nothing.
  Ref<GarageScreen> self(this);
  auto bind = [&](Ref<Button>& b, std::function<void(GarageScreen&)> fn) {
    if (!b) return;
    b->onClick.AddListener([self, fn] {
      if (GarageScreen* g = self.get()) fn(*g);
    });
  };
  bind(btnPrev, [](GarageScreen& g) { g.ShowCar(g.car - 1); });
  bind(btnNext, [](GarageScreen& g) { g.ShowCar(g.car + 1); });
  for (std::size_t k = 0; k < kindButtons.size() && k < UpgradePanel::kKinds; ++k)
    bind(kindButtons[k], [k](GarageScreen& g) { g.PreviewKind(static_cast<int>(k)); });
  // The stored car, if it is one of ours; the garage shows what the next session would fit.
  int stored = PlayerData::PlayerCCar();
  car = stored >= 0 && static_cast<std::size_t>(stored) < panels.size() ? stored : 0;
  ShowCar(car);
}

void GarageScreen::Update() {
  if (turntable) turntable->transform().Rotate(Vec3(0, turnSpeed * Time::deltaTime(), 0));
}

UpgradePanel* GarageScreen::Panel() const {
  // A negative number turns into a huge unsigned one and fails the same test, giving null.
  return static_cast<std::size_t>(car) < panels.size() ? panels[static_cast<std::size_t>(car)].get() : nullptr;
}

void GarageScreen::ShowCar(int c) {
  int n = static_cast<int>(panels.size());
  if (n == 0) {
    Log::Error("GarageScreen: no car panels", &entity());
    return;
  }
  // Has to come before `car` changes, because Panel() would then return the new car's panel and
  // the old preview would keep its glow.
  if (UpgradePanel* old = Panel()) old->DisablePreviewUpgrade();
  // Adding n makes the remainder of a negative number positive. With four cars, -1 gives -1 + 4 =
  // 3, the last car, and 4 gives 0, the first.
  car = ((c % n) + n) % n;
  for (int i = 0; i < n; ++i)
    if (UpgradePanel* p = panels[static_cast<std::size_t>(i)].get()) p->entity().SetActive(i == car);
  PlayerData::SetPlayerCCar(car);
  PlayerData::SaveSelectedCar(car, PlayerData::GetSelectedCar(car));
  preview.fill(-1);
  ShowFitted();
  if (labelCar) labelCar->text = (GuiManager::cgl == 0 ? "Car " : "赛车 ") + std::to_string(car + 1);
  SetStats();
}

// What the session fits: the weapon model at index 3 and the stored levels of the other kinds.
void GarageScreen::ShowFitted() {
  // The first SetUpgredeLevel call on a panel also fills its model lists, so PreviewKind finds
  // levels to count once a car has been shown.
  UpgradePanel* panel = Panel();
  if (!panel) return;
  CarInfo fitted = PlayerData::GetSelectedCar(car);
  panel->SetUpgredeLevel(0, 3);
  for (int k = 1; k < UpgradePanel::kKinds; ++k) panel->SetUpgredeLevel(k, fitted.cu[static_cast<std::size_t>(k)]);
  if (labelUpgrade) labelUpgrade->text = "";
}

void GarageScreen::SetStats() {
  GameBalance* balance = FindObjectOfType<GameBalance>();
  CarBalance* record = balance ? balance->GetCarBalance(car) : nullptr;
  // at() throws if the engine table has fewer than four entries, so the balance data must hold
  // index 3.
  if (!labelStats || !record) return;
  // The power the loadout writes into the curve's first entry.
  float power = record->startCarSpeed * balance->engineUpgrade.speed.at(3);
  char buf[96];
  std::snprintf(buf, sizeof buf, GuiManager::cgl == 0 ? "Health %d   Power %.1f" : "生命 %d   动力 %.1f",
                record->startHealth, static_cast<double>(power));
  labelStats->text = buf;
}

void GarageScreen::PreviewKind(int t) {
  UpgradePanel* panel = Panel();
  if (!panel || t < 0 || t >= UpgradePanel::kKinds) return;
  // Other kinds' previews end here: the panel previews one model at a time.
  for (int k = 0; k < UpgradePanel::kKinds; ++k)
    if (k != t) preview[static_cast<std::size_t>(k)] = -1;
  int levels = static_cast<std::size_t>(t) < panel->upgradesList.size()
                   ? static_cast<int>(panel->upgradesList[static_cast<std::size_t>(t)].upgLevel.size())
                   : 0;
  int& level = preview[static_cast<std::size_t>(t)];
  // Steps to the next level and falls back to -1 after the last. With three levels the clicks give
  // 0, 1, 2, -1, 0; a kind without models stays at -1.
  level = level + 1 < levels ? level + 1 : -1;
  // Puts the other kinds back to their fitted models and clears the label first; at -1 this is
  // already the whole result.
  ShowFitted();
  if (level < 0) return;
  panel->SetUpgredeLevelPreview(t, level);
  if (labelUpgrade)
    labelUpgrade->text = std::string(kKindNames[GuiManager::cgl == 0 ? 0 : 1][t]) + " " + std::to_string(level + 1);
}

}  // namespace gw
