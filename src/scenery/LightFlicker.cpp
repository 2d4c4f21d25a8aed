/*
 * Toggles the light from a per-frame routine, which Start launches after loading the countdown.
 */
#include "scenery/LightFlicker.h"

#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"

namespace gw {

GW_REGISTER(LightFlicker)

void LightFlicker::Reflect(TypeBuilder<LightFlicker>& t) {
  t.Fields<&LightFlicker::time, &LightFlicker::timer>().Methods<&LightFlicker::Flicker>();
}

void LightFlicker::Start() {
  timer = time;
  StartRoutine("Flicker");
}

void LightFlicker::Switch() {
  if (Light* light = GetComponent<Light>()) light->SetEnabled(!light->enabled());
}

Routine LightFlicker::Flicker() {
  Switch();
  timer -= Time::deltaTime();
  co_await NextFrame{};
  for (;;) {
    // With time 0.05 and frames of 0.02 s, the timer goes 0.03, 0.01, -0.01 and the next frame
    // switches: every third frame.
    if (timer > 0) {
      timer -= Time::deltaTime();
    } else {
      timer = time;
      Switch();
      timer -= Time::deltaTime();
    }
    co_await NextFrame{};
  }
}

}  // namespace gw
