#pragma once
// Phone-style on-screen controls that step back while a player drives with keys or a gamepad:
// the graphics under this entity fade out on a key or pad press and come back on the first touch
// or mouse press. Only their look changes: the widgets stay where they are, keys and pads still
// press them through their bindings, and a finger still hits them while they are faded.
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace gw {

class Graphic;

class TouchControlsFade final : public Component {
  GW_COMPONENT(TouchControlsFade, Component)

  float fadeSeconds = 0.4f;  // from fully shown to hidden, and back
  float hiddenAlpha = 0.0f;  // how much of each graphic's own opacity shows while keys drive

  // 1 shown as laid out, 0 hidden (hiddenAlpha of each graphic's own opacity).
  float shown() const { return shown_; }

  void Start() override;
  void Update() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<TouchControlsFade>& t);

 private:
  void Apply();

  float shown_ = 1.0f;
  std::vector<std::pair<Ref<Graphic>, float>> graphics_;  // each with its own opacity as laid out
};

}  // namespace gw
