#pragma once
// A barrel of the level ("Bochka"): when damage uses up its health it explodes once, showing its
// blast in place of its model and hurting everything within 10 m, other barrels too, so that
// explosions chain within the one call. The barrel goes 3 s later.
#include <vector>

#include "platform/core/Component.h"

namespace gw {

class Collider;

class ExplosiveBarrel : public Component {
  GW_COMPONENT(ExplosiveBarrel, Component)

  int health = 10;
  float damageRadius = 10;   // fall-off distance of the blast, metres (1..25)
  int minAiDamage = 25;      // enemies and barrels at damageRadius
  int maxAiDamage = 125;     // enemies and barrels at the centre
  int minPlayerDamage = 10;  // the car at damageRadius (it loses half)
  int maxPlayerDamage = 50;  // the car at the centre
  Ref<Entity> booParticle;   // the blast, inactive until the explosion
  Ref<Entity> booModel;      // the intact barrel
  bool isBoo = false;        // has exploded

  void GetDamage(int d);  // receiver of "GetDamage"
  void MakeBoo();

  void Awake() override;

  static void Reflect(TypeBuilder<ExplosiveBarrel>& t);

 private:
  // The blast's lists, with room made when the level loads: a chain reaction in the middle of a
  // fight then asks nothing of the heap.
  std::vector<Collider*> blastFound_;
  std::vector<Ref<Collider>> blastHits_;
};

}  // namespace gw
