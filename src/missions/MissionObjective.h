#pragma once
// The goal of a mission: a trigger volume inside the mission's entity. When the player's car
// enters it, the level's mission screen is told that this mission is done.
#include "platform/core/Component.h"

namespace gw {

class MissionObjective : public Component {
  GW_COMPONENT(MissionObjective, Component)

  void OnTriggerEnter(Collider& other) override;

  // The mission this objective belongs to: its nearest ancestor (or itself) whose name starts
  // with "Mission", or null.
  Entity* Mission() const;
};

}  // namespace gw
