#pragma once
// Particles: emitted over time and in bursts from a cone or a sphere, moved by their start
// velocity and gravity, sized and tinted over their life. The simulation runs on scaled time
// in every backend, headless included, so IsAlive() answers the same with or without a window.
// Drawing is done by a ParticleSystemRenderer on the same entity (billboards or a mesh per
// particle); without one, particles draw as soft billboards.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/geometry/Bounds.h"

namespace gw {

enum class ParticleShape { Cone, Sphere };
template <>
struct EnumNames<ParticleShape> {
  static constexpr std::array<const char*, 2> names{"Cone", "Sphere"};
};
enum class ParticleSimulationSpace { Local, World };
template <>
struct EnumNames<ParticleSimulationSpace> {
  static constexpr std::array<const char*, 2> names{"Local", "World"};
};

struct Particle {
  Vec3 position{0};  // in the system's simulation space
  Vec3 velocity{0};
  Color color;
  float size = 1;
  float rotation = 0;      // degrees about the view axis
  float lifetime = 1;      // seconds in all
  float age = 0;           // seconds lived
};

class ParticleSystem final : public Component {
  GW_COMPONENT(ParticleSystem, Component)

  struct Burst {
    float time = 0;   // seconds into each cycle
    int count = 10;
    static void Reflect(RecordInfo<Burst>& r);
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    CacheVector<Burst> bursts;  // copied with every clone of an effect in play
    static void Reflect(RecordInfo<EmissionModule>& r);
  };
  struct ShapeModule {
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25.0f;   // cone half angle, degrees, around the entity's +z
    float radius = 0.1f;   // metres
    static void Reflect(RecordInfo<ShapeModule>& r);
  };

  float duration = 5.0f;    // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;  // plays each time the component is enabled
  float startDelay = 0.0f;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;  // metres per second along the emission direction
  float startSize = 1.0f;   // metres
  Color startColor{1, 1, 1, 1};
  float startRotation = 0.0f;  // degrees; random in [-startRotation, startRotation]
  float gravityModifier = 0.0f;  // × 9.81 m/s² downwards
  int maxParticles = 1000;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  // Size and colour multipliers at the end of a particle's life (lerped from 1 / white).
  float endSizeMultiplier = 1.0f;
  Color endColorMultiplier{1, 1, 1, 1};
  EmissionModule emission;
  ShapeModule shape;

  // Starts emitting (restarting the cycle if it had stopped); children's systems too.
  void Play(bool withChildren = true);
  // Stops emitting; living particles finish their lives unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles at once (playing or not).
  void Emit(int count);
  // Takes its particle buffer now if it has none (it does so on waking): for a system that
  // wakes in the middle of play, such as a barrel's blast.
  void ReserveBuffer();
  // Emitting or still has living particles (itself or, with children, any system below it).
  bool IsAlive(bool withChildren = true) const;
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && !stopping_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }

  // Advances the simulation (the render system calls it once a frame with scaled time).
  void Simulate(float dt);
  // World-space box around the living particles.
  Bounds bounds() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<ParticleSystem>& t);

 private:
  friend class RenderSystem;
  void EmitOne();
  std::size_t BufferSize() const;  // maxParticles, within reason
  void PlayNoArg() { Play(true); }
  void StopNoArg() { Stop(true, false); }

  std::vector<Particle> particles_;
  RandomSource random_;
  float cycleTime_ = 0;
  float delayLeft_ = 0;
  float emitAccumulator_ = 0;
  bool playing_ = false;
  bool stopping_ = false;  // playing_ stays true while the last particles die
  int32_t slot_ = -1;
};

}  // namespace gw
