/*
 * Finds the four button ramps once at start, then each frame writes their differences to statics
 * that Inputs::Main reads in the physics step.
 */
#include "vehicle/KeyboardCarInput.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "vehicle/ControlButtons.h"
#include "vehicle/HoldButtonAxis.h"

namespace gw {

GW_REGISTER(KeyboardCarInput)

Static<float> KeyboardCarInput::x{0};
Static<float> KeyboardCarInput::y{0};

void KeyboardCarInput::Start() {
  ControlButtons* buttons = FindObjectOfType<ControlButtons>();
  if (!buttons) return;
  // An unset button and one without the component both give null, which later makes Update skip
  // both axes.
  auto ramp = [](const Ref<Entity>& button) -> HoldButtonAxis* {
    return button ? button->GetComponent<HoldButtonAxis>() : nullptr;
  };
  w = ramp(buttons->gasButton);
  s = ramp(buttons->brakeButton);
  a = ramp(buttons->leftButton);
  d = ramp(buttons->rightButton);
}

void KeyboardCarInput::Update() {
  // A missing button ends the step, leaving the axes as they were.
  if (!w || !s || !a || !d) return;
  // Right at 0.75 while left is still fading at 0.25 gives 0.5.
  x = std::clamp(d->input - a->input, -1.0f, 1.0f);
  // Gas and brake held together cancel out.
  y = std::clamp(w->input - s->input, -1.0f, 1.0f);
}

void KeyboardCarInput::Reflect(TypeBuilder<KeyboardCarInput>& t) {
  t.Fields<&KeyboardCarInput::w, &KeyboardCarInput::s, &KeyboardCarInput::a,
      &KeyboardCarInput::d>();
}

}  // namespace gw
