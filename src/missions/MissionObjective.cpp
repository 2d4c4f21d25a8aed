/*
 * Turns a trigger entry by the player's car into a finished mission, passing the mission entity
 * found above the trigger to the level's mission screen.
 */
#include "missions/MissionObjective.h"

#include "missions/MissionScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(MissionObjective)

Entity* MissionObjective::Mission() const {
  // The container "Missions" also starts with "Mission", so it is ruled out by its full name.
  for (Transform* t = &transform(); t; t = t->parent())
    if (t->entity().name.rfind("Mission", 0) == 0 && t->entity().name != "Missions") return &t->entity();
  return nullptr;
}

void MissionObjective::OnTriggerEnter(Collider& other) {
  if (!other.entity().CompareTag("Player")) return;
  Entity* mission = Mission();
  MissionScreen* screen = FindObjectOfType<MissionScreen>();
  if (mission && screen) screen->Complete(*mission);
}

}  // namespace gw
