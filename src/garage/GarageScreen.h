#pragma once
// The garage: one of the four cars of the balance table on a turntable, arrows to pick another
// (stored as the selected car, so the next session fits it), the car's health and power from the
// balance table, and one button per upgrade kind that steps through that kind's levels as glowing
// previews on the car's upgrade panel before going back to the fitted model.
#include <array>
#include <vector>

#include "garage/UpgradePanel.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Button;
class Text;

class GarageScreen : public Component {
  GW_COMPONENT(GarageScreen, Component)

  std::vector<Ref<UpgradePanel>> panels;  // one per car number, each around its car
  Ref<Entity> turntable;                  // turned slowly under the car
  float turnSpeed = 20;                   // degrees per second
  Ref<Button> btnPrev;
  Ref<Button> btnNext;
  std::vector<Ref<Button>> kindButtons;   // one per upgrade kind, in kind order
  Ref<Text> labelCar;                     // the car's name
  Ref<Text> labelStats;                   // its health and power
  Ref<Text> labelUpgrade;                 // what the panel shows
  int car = 0;                            // the car shown and selected
  std::array<int, UpgradePanel::kKinds> preview{-1, -1, -1, -1, -1};  // level previewed per kind, -1 none

  void Start() override;
  void Update() override;

  // Shows and selects car `c` (taken modulo the number of cars).
  void ShowCar(int c);
  // The next preview of kind `t`: levels 0, 1, ... of its models, then the fitted model again.
  void PreviewKind(int t);

  static void Reflect(TypeBuilder<GarageScreen>& t);

 private:
  UpgradePanel* Panel() const;
  void ShowFitted();
  void SetStats();
};

}  // namespace gw
