/*
 * Waits for the player car to come near, then puts an enemy in the zone's place. Start reads the
 * spawn distance and makes the first check; CheckSpawn repeats itself through Invoke after one
 * second until the car is close enough, and ActivateZ then ends the cycle.
 */
#include "enemies/ZoneActivator.h"

#include "combat/PlayerHealth.h"
#include "enemies/AIBase.h"
#include "missions/MissionManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace gw {

GW_REGISTER(ZoneActivator)

void ZoneActivator::Reflect(TypeBuilder<ZoneActivator>& t) {
  // Invoke finds CheckSpawn by its name, so the two must stay in step.
  t.Fields<&ZoneActivator::a, &ZoneActivator::myTransform, &ZoneActivator::playerTransform,
      &ZoneActivator::setAa, &ZoneActivator::spawnDistance, &ZoneActivator::zList>()
      .Methods<&ZoneActivator::CheckSpawn, &ZoneActivator::ActivateZ>();
}

void ZoneActivator::Start() {
  if (a) return;
  if (MissionManager* mission = MissionManager::instance.get()) spawnDistance = mission->spawnDistance;
  myTransform = &transform();
  if (PlayerHealth* car = PlayerHealth::instance()) playerTransform = &car->transform();
  CheckSpawn();
}

void ZoneActivator::CheckSpawn() {
  // On the start screen the car is not out yet; the zone finds it once it is.
  if (!playerTransform)
    if (PlayerHealth* found = PlayerHealth::instance()) playerTransform = &found->transform();
  Transform* car = playerTransform.get();
  // Strictly nearer: at a spawn distance of 50, a car exactly 50 away waits for the next check.
  if (car && glm::distance(transform().position(), car->position()) < spawnDistance) {
    ActivateZ();
    return;
  }
  Invoke("CheckSpawn", 1);
}

Entity* ZoneActivator::ActivateZ() {
  // Set before the template is picked, so a zone with an empty list or a null template counts as
  // fired too, but stays in the scene.
  a = true;
  if (zList.empty()) return nullptr;
  Entity* templ = zList[static_cast<std::size_t>(Random::Range(0, static_cast<int>(zList.size())))].get();
  if (!templ) return nullptr;
  Entity* clone = Instantiate(*templ, transform().position(), transform().rotation());
  // Detached first, so the parent's child count drops now, not when the destruction lands.
  transform().SetParent(nullptr, true);
  Destroy(&entity());
  if (setAa)
    if (AIBase* ai = clone->GetComponent<AIBase>()) ai->onDie.AddListener(aa);
  return clone;
}

// Only stores the callback; ActivateZ hands it to the clone, so this has to be called before the
// zone fires.
void ZoneActivator::SetStartOnDie(std::function<void()> aaa) {
  setAa = true;
  aa = std::move(aaa);
}

}  // namespace gw
