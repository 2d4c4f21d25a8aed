#pragma once
// Makes a marker pulse: its first child is shown and scaled up and back in an endless loop.
#include "platform/core/Component.h"

namespace gw {

class MarkerPulse : public Component {
  GW_COMPONENT(MarkerPulse, Component)

  void Start() override;
};

}  // namespace gw
