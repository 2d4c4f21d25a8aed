#pragma once
// Three counters of the current level; the running total is also paid into the player's money.
// One entity carries it; the static operations act on that live instance.
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class LevelStats : public Component {
  GW_COMPONENT(LevelStats, Component)

  int k = 0;  // first event counter
  int v = 0;  // second event counter
  int t = 0;  // running total
  static Static<Ref<LevelStats>> levelScores;  // the live instance

  void Awake() override;

  static void AddK();
  static void AddV();
  static void AddT(int a);  // t += a; PlayerMoney = a + PlayerMoney (read fresh)
  static int getK();
  static int getV();
  static int getT();

  static void Reflect(TypeBuilder<LevelStats>& t);
};

}  // namespace gw
