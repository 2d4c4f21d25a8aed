/*
 * Enlists the component with the input system while it is enabled; the system then does the
 * pressing, and held() asks it to test the lists.
 */
#include "platform/input/KeyBinding.h"

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace gw {

GW_REGISTER(KeyBinding)

void KeyBinding::Reflect(TypeBuilder<KeyBinding>& t) {
  t.Fields<&KeyBinding::keys, &KeyBinding::gamepadButtons, &KeyBinding::pressOnFocusLoss>();
}

bool KeyBinding::held() const {
  Engine* e = Engine::TryGet();
  return e && e->GetSystem<InputSystem>().IsBindingHeld(*this);
}

void KeyBinding::OnEnable() { Engine::Get().GetSystem<InputSystem>().Add(this); }
// Without an engine or input system there is no list to leave.
void KeyBinding::OnDisable() {
  if (Engine* e = Engine::TryGet())
    if (auto* s = e->FindSystem<InputSystem>()) s->Remove(this);
}

}  // namespace gw
