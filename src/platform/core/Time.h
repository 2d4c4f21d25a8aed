#pragma once
// Game time. Scaled time drives play; unscaled time keeps ticking while paused.
#include <cstdint>

namespace gw {

struct TimeState {
  double time = 0;            // scaled seconds since the engine started
  double unscaledTime = 0;
  double fixedTime = 0;       // scaled time of the last physics step
  float deltaTime = 0;        // scaled frame time, capped at maximumDeltaTime
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;
  int targetFrameRate = -1;   // -1: as fast as vsync allows
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedStep = false;   // deltaTime reads the fixed step while physics steps run
  double fixedAccumulator = 0;
  // Set by the platform while the game must stand still whatever its time scale, as a phone's
  // system stops a game behind a full-screen ad: scaled time, physics steps and the sound of
  // every source are held; unscaled time runs on.
  bool held = false;
};

class Time {
 public:
  static float deltaTime();           // fixed step inside FixedUpdate
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static uint64_t frameCount();
  static TimeState& state();
};

}  // namespace gw
