#pragma once
// A physical bullet (the rocket, a flame): at its first touch it deals a direct hit or explodes
// with damage that falls off with distance, then removes itself. The carbine also takes its two
// impact effects from the Projectile of its bullet template.
#include "platform/core/Component.h"

namespace gw {

class Projectile : public Component {
  GW_COMPONENT(Projectile, Component)

  bool makeHit = false;          // true: a direct hit; false: an explosion
  Ref<Entity> fxTemplate;        // explosion, or the hit effect on enemies
  Ref<Entity> fxMetalTemplate;   // hit effect on anything but enemies
  float damageRadius = 10;       // blast radius and fall-off distance, metres (1..25)
  int minAiDamage = 25;          // enemies at the blast's edge
  int maxAiDamage = 125;         // enemies at the centre; barrels anywhere in it
  int minPlayerDamage = 25;      // the car at the edge (it loses half)
  int maxPlayerDamage = 90;      // the car at the centre

  void OnCollisionEnter(const Collision& collision) override;
  void MakeHit(const Collision& a);
  void MakeBoo();

  static void Reflect(TypeBuilder<Projectile>& t);
};

}  // namespace gw
