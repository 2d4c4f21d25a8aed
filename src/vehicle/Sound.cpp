#include "vehicle/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "vehicle/VehicleController.h"

namespace gw::vehicle {

void Sound::Main(VehicleController& controller) {
  const Engine& engine = controller.engine;
  float r = (engine.currentRpm - engine.minRpm) / engine.maxRpm;
  float dt = Time::fixedDeltaTime();
  // Engine note.
  if (AudioSource* source = engine.sound.get()) {
    oldPitch = source->pitch;
    targetPitch = r * 1.5f + 1.0f;
    // A fresh wobble every step keeps the note from sounding synthetic.
    targetPitch = std::min(targetPitch + Random::Range(-0.1f, 0.1f), 10.0f);
    float pitch;
    float timeScale = Time::timeScale();
    if (timeScale < 0.9f) {
      // Slow motion: the note drops with time and follows quickly.
      targetPitch *= timeScale;
      pitch = math::Lerp(oldPitch, targetPitch, dt * 15.0f);
    } else {
      // Revs rise faster than they fall.
      pitch = math::Lerp(oldPitch, targetPitch, oldPitch < targetPitch ? dt * 8.0f : dt * 5.0f);
    }
    source->pitch = pitch;
    targetVolume = 0.3f + std::abs(controller.inputs.yAxis) * 0.1f + r * 0.2f;
    source->volume = targetVolume;
  }
  // Turbo whine, with or without an engine note.
  if (engine.hasTurbine) {
    AudioSource* whine = engine.turbine.sound.get();
    if (!whine) return controller.ReportSceneError("turbo sound");
    float t = engine.turbine.rpm / engine.turbine.maxRpm;
    whine->volume = t * 0.1f;
    whine->pitch = t * 0.5f + 0.1f;
  }
}

void Sound::Reflect(RecordInfo<Sound>&) {
  // Only working values: nothing for the scene to set.
}

}  // namespace gw::vehicle
