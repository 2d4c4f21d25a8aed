/*
 * Shared endings for pickups and crates, called after the gift has been applied. They only switch
 * things on, off or away; the callers guard against taking a crate twice.
 */
#include "combat/PickupEffect.h"

#include "enemies/ArenaSpawner.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace gw::combat {

void ReleasePickup(Entity& pickup) {
  Transform& t = pickup.transform();
  if (t.childCount() > 0) {
    Entity& effect = t.GetChild(0)->entity();
    // Detached while the pickup still exists, keeping its place in the world, so that the effect
    // outlasts its parent.
    effect.transform().SetParent(nullptr, true);
    effect.SetActive(true);
    Destroy(&effect, 3.0f);
  }
  Destroy(&pickup);
}

void TakeCrate(Entity& crate, Entity* pickupEffect) {
  if (AudioSource* sound = crate.GetComponent<AudioSource>()) sound->Play();
  if (MeshRenderer* model = crate.GetComponent<MeshRenderer>()) model->SetEnabled(false);
  if (pickupEffect) pickupEffect->SetActive(true);
  --ArenaSpawner::boxC;
  // The crate stays for 2 s with its model hidden, which leaves its sound source time to play.
  Destroy(&crate, 2.0f);
}

void LandCrate(Entity& crate, Entity* landingEffect, Entity* parachute) {
  if (landingEffect) landingEffect->SetActive(true);
  if (parachute) Destroy(parachute);
  // Already asked for by an earlier contact of this step: once is enough.
  if (Rigidbody* body = crate.GetComponent<Rigidbody>(); body && !body->destroyRequested()) Destroy(body);
}

}  // namespace gw::combat
