#pragma once
// Where the player's ears are: 3D sources are heard relative to this entity's pose (put it on the
// main camera). Without a listener in the scene, the entity tagged "MainCamera" serves, else the
// world origin.
#include "platform/core/Component.h"

namespace gw {

class AudioListener final : public Component {
  GW_COMPONENT(AudioListener, Component)
  static void Reflect(TypeBuilder<AudioListener>& t);
};

}  // namespace gw
