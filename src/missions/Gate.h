#pragma once
// A trigger volume that slides its gate open while the player's car is inside and closes it when
// the car leaves; the gate sound runs backward while it closes. Sits on the trigger entity,
// whose parent is the gate body.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class AudioSource;

class Gate : public Component {
  GW_COMPONENT(Gate, Component)

  bool a = false;     // opened at least once; until then the gate never moves
  bool c = false;     // moving direction: true opening, false closing
  float x = 10;       // travel: the gate opens until it has moved |x| metres
  float speed = 10;   // metres per second
  float aaa = 0;      // distance travelled from the closed position, metres
  Ref<AudioSource> asource;  // the gate sound, on this entity
  Ref<Transform> gTransform;  // the gate body: the parent when first enabled

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void OpenGate();
  void CloseGate();

  static void Reflect(TypeBuilder<Gate>& t);

 private:
  bool bodyTaken_ = false;
};

}  // namespace gw
