/*
 * Emits and moves particles on the CPU. Play starts a cycle clock, and Simulate first ages and
 * moves the live particles, then advances the clock and emits what the rate and the bursts call
 * for, so new particles start moving on the next call. Ending has two stages: stopping_ ends
 * emission, and playing_ falls once the last particle is gone. The particle storage is borrowed
 * from the render system and handed back on destruction.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/render/RenderSystem.h"

namespace gw {

GW_REGISTER(ParticleSystem)

void ParticleSystem::Burst::Reflect(RecordInfo<Burst>& r) {
  r.Fields<&Burst::time, &Burst::count>();
}
void ParticleSystem::EmissionModule::Reflect(RecordInfo<EmissionModule>& r) {
  r.Fields<&EmissionModule::enabled, &EmissionModule::rateOverTime, &EmissionModule::bursts>();
}
void ParticleSystem::ShapeModule::Reflect(RecordInfo<ShapeModule>& r) {
  r.Fields<&ShapeModule::shape, &ShapeModule::angle, &ShapeModule::radius>();
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Fields<&ParticleSystem::duration, &ParticleSystem::loop, &ParticleSystem::playOnAwake,
      &ParticleSystem::startDelay, &ParticleSystem::startLifetime, &ParticleSystem::startSpeed,
      &ParticleSystem::startSize, &ParticleSystem::startColor, &ParticleSystem::startRotation,
      &ParticleSystem::gravityModifier, &ParticleSystem::maxParticles,
      &ParticleSystem::simulationSpace, &ParticleSystem::endSizeMultiplier,
      &ParticleSystem::endColorMultiplier, &ParticleSystem::emission, &ParticleSystem::shape>()
      .Method<&ParticleSystem::PlayNoArg>("Play")
      .Method<&ParticleSystem::StopNoArg>("Stop");
}

void ParticleSystem::Awake() {
  random_.Seed(Engine::Get().GetSystem<RenderSystem>().NextParticleSeed());
  // Room for every particle now: a pool's effects wake when the level sets the pool up, and
  // their first emit then comes in the middle of a fight.
  ReserveBuffer();
}

void ParticleSystem::ReserveBuffer() {
  // Capacity, not size, shows whether a buffer is held, so clearing the particles does not lead to
  // a second request.
  if (particles_.capacity() == 0) Engine::Get().GetSystem<RenderSystem>().TakeParticleBuffer(particles_, BufferSize());
}

void ParticleSystem::OnDestroy() {
  // The buffer outlives the system, for the next effect's first emit.
  if (RenderSystem* rs = RenderSystem::Find()) rs->GiveBackParticleBuffer(particles_);
}

void ParticleSystem::OnEnable() {
  Engine::Get().GetSystem<RenderSystem>().Add(this);
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // An inactive effect keeps nothing: when a pool hands it out again it starts clean.
  Stop(false, true);
  if (RenderSystem* rs = RenderSystem::Find()) rs->Remove(this);
}

namespace {
template <class Fn>
void ForEachChildSystem(const ParticleSystem& self, Fn fn) {
  // Collects first, then calls. The system itself is left out because the callers have already
  // handled it, and inactive systems are skipped.
  std::vector<ParticleSystem*> all;
  self.entity().GetComponentsInChildren<ParticleSystem>(all);
  for (ParticleSystem* p : all)
    if (p != &self && p->isActiveAndEnabled()) fn(*p);
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
  // On a system already playing, the clock, delay and accumulator run on; the call only cancels a
  // pending stop.
  if (!playing_) {
    cycleTime_ = 0;
    delayLeft_ = startDelay;
    emitAccumulator_ = 0;
  }
  playing_ = true;
  stopping_ = false;
  if (withChildren) ForEachChildSystem(*this, [](ParticleSystem& p) { p.Play(false); });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  // Without `clear`, live particles finish their lives and Simulate drops playing_ after the last
  // one. With none alive there is nothing to wait for, so it ends here.
  if (playing_) stopping_ = true;
  if (clear) {
    particles_.clear();
    playing_ = false;
    stopping_ = false;
  } else if (particles_.empty()) {
    playing_ = false;
    stopping_ = false;
  }
  if (withChildren) ForEachChildSystem(*this, [clear](ParticleSystem& p) { p.Stop(false, clear); });
}

void ParticleSystem::Clear(bool withChildren) {
  particles_.clear();
  if (withChildren) ForEachChildSystem(*this, [](ParticleSystem& p) { p.Clear(false); });
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (playing_ || !particles_.empty()) return true;
  if (!withChildren) return false;
  bool alive = false;
  ForEachChildSystem(*this, [&alive](ParticleSystem& p) { alive = alive || p.IsAlive(false); });
  return alive;
}

// Bounds only the space asked for up front. The limit on live particles is maxParticles itself,
// checked in EmitOne.
std::size_t ParticleSystem::BufferSize() const { return static_cast<std::size_t>(std::clamp(maxParticles, 1, 1024)); }

void ParticleSystem::EmitOne() {
  // At the limit new particles are dropped, not queued. A limit of zero or less emits nothing.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  ReserveBuffer();
  auto rnd = [this](float lo, float hi) { return lo + (hi - lo) * random_.NextFloat01(); };
  Vec3 dir, pos;
  if (shape.shape == ParticleShape::Sphere) {
    // Uniform direction: z uniform in [-1, 1], angle uniform.
    float z = rnd(-1, 1), a = rnd(0, 6.2831853f), r = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = {r * std::cos(a), r * std::sin(a), z};
    // The distance from the centre is uniform in 0 to radius, so particles are denser near the
    // middle.
    pos = dir * (shape.radius * rnd(0, 1));
  } else {
    float a = rnd(0, 6.2831853f);
    // The square root evens out the density across the cone around +z, which would otherwise crowd
    // the axis: with angle 30 and a draw of 0.25 the spread is 30 * 0.5 = 15 degrees. The start
    // radius below is treated the same way.
    float spread = std::clamp(shape.angle, 0.0f, 90.0f) * math::kDeg2Rad * std::sqrt(rnd(0, 1));
    dir = {std::sin(spread) * std::cos(a), std::sin(spread) * std::sin(a), std::cos(spread)};
    float pr = shape.radius * std::sqrt(rnd(0, 1));
    // Reusing angle `a` makes a particle that starts off the axis lean outward on its own side.
    pos = {pr * std::cos(a), pr * std::sin(a), 0};
  }
  Particle p;
  p.position = pos;
  p.velocity = dir * startSpeed;
  // World particles are converted once, at birth, so they do not follow the entity when it moves
  // later.
  if (simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(p.velocity);
  }
  p.color = startColor;
  p.size = startSize;
  p.rotation = startRotation != 0 ? rnd(-startRotation, startRotation) : 0.0f;
  // Keeps the lifetime above zero, so age / lifetime stays a valid fraction.
  p.lifetime = std::max(startLifetime, 1e-3f);
  p.age = 0;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (!playing_ && particles_.empty()) return;
  // Age and move what exists (swap-remove: order is not part of the look).
  Vec3 g(0, -9.81f * gravityModifier * dt, 0);
  // Local particles move in the entity's axes, so world down is turned into them to keep gravity
  // pointing down on a tilted entity.
  if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
    g = transform().InverseTransformDirection(g);
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle takes this slot, and `i` stays put so that it gets its own update.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += g;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && !stopping_) {
    float t = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= t;
      // Time left over after the delay goes to emission: a delay of 0.1 with dt 0.25 leaves 0.15.
      t = delayLeft_ < 0 ? -delayLeft_ : 0.0f;
    }
    float length = std::max(duration, 1e-3f);
    while (t > 0 && !stopping_) {
      // Steps are cut at the cycle's end, so a long frame can cross it. With duration 1, a clock
      // at 0.9 and 0.3 to spend, the first step is 0.1 and a looping system spends 0.2 in the next
      // cycle.
      float step = std::min(t, length - cycleTime_);
      float from = cycleTime_, to = cycleTime_ + step;
      if (emission.enabled) {
        // The fraction is carried over, so low rates still emit: 10 per second over 0.25 s gives
        // 2.5, which emits 2 and keeps 0.5 for the next step.
        emitAccumulator_ += emission.rateOverTime * step;
        int n = static_cast<int>(emitAccumulator_);
        emitAccumulator_ -= static_cast<float>(n);
        Emit(n);
        for (const Burst& b : emission.bursts)
          if (b.time >= from && b.time < to) Emit(b.count);
      }
      cycleTime_ = to;
      t -= step;
      if (cycleTime_ >= length - 1e-6f) {
        if (loop) {
          cycleTime_ = 0;
        } else {
          // Also ends the while loop, leaving any remaining time unused.
          stopping_ = true;
        }
      }
    }
  }
  if (stopping_ && particles_.empty()) {
    playing_ = false;
    stopping_ = false;
  }
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Bounds(transform().position(), Vec3(0));
  // Starts inside out so that the first particle sets both corners; the empty case has already
  // returned.
  Vec3 lo(1e30f), hi(-1e30f);
  // Uses the larger of the start and end sizes, so the box covers a particle at either end of its
  // life.
  float grow = std::max(1.0f, endSizeMultiplier);
  for (const Particle& p : particles_) {
    Vec3 r(p.size * grow * 0.5f);
    lo = glm::min(lo, p.position - r);
    hi = glm::max(hi, p.position + r);
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  if (simulationSpace == ParticleSimulationSpace::Local) b = b.Transformed(transform().localToWorldMatrix());
  return b;
}

}  // namespace gw
