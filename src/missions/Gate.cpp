#include "missions/Gate.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace gw {

GW_REGISTER(Gate)

void Gate::Reflect(TypeBuilder<Gate>& t) {
  t.Fields<&Gate::x, &Gate::speed>().Methods<&Gate::OpenGate, &Gate::CloseGate>();
}

void Gate::OnEnable() {
  asource = GetComponent<AudioSource>();
  // A later enable keeps the body taken first (the trigger has a new parent by then).
  Transform* body = transform().parent();
  if (bodyTaken_ || !body) return;
  bodyTaken_ = true;
  gTransform = body;
  // The trigger leaves the body so that moving the body does not move it, but stays inside the
  // body's own parent: a mission that is hidden or restarted takes its trigger along.
  transform().SetParent(body->parent(), true);
}

void Gate::OnTriggerEnter(Collider& other) {
  if (other.entity().CompareTag("Player")) OpenGate();
}

void Gate::OnTriggerExit(Collider& other) {
  if (other.entity().CompareTag("Player")) CloseGate();
}

void Gate::OpenGate() {
  a = true;
  c = true;
  AudioSource* s = asource.get();
  if (!s) return;
  if (s->isPlaying()) {
    s->Pause();
    s->pitch = 1;
  }
  s->Play();
}

void Gate::CloseGate() {
  c = false;
  AudioSource* s = asource.get();
  if (!s) return;
  if (s->isPlaying()) {
    s->Pause();
    s->pitch = -1;  // the clip runs backward from where it was
  }
  s->Play();
}

void Gate::Update() {
  // A gate body that was destroyed has nothing left to move.
  if (!a || !gTransform) return;
  float step = speed * Time::deltaTime();
  if (c) {
    if (aaa < std::abs(x)) {
      aaa += step;
      gTransform->Translate(Vec3(step, 0, 0));
    }
  } else if (aaa > 0) {
    aaa -= step;
    gTransform->Translate(Vec3(-step, 0, 0));
  }
}

}  // namespace gw
