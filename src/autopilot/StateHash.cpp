#include "autopilot/StateHash.h"


#include "combat/PlayerHealth.h"
#include "enemies/GunnerAI.h"
#include "enemies/MeleeAI.h"
#include "platform/core/Scene.h"

namespace gw {

namespace {
// FNV-1a over the bytes of each value: simple, and every bit of a float counts.
struct Fnv {
  uint64_t h = 14695981039346656037ull;
  void Add(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Add(float v) {
    if (v == 0.0f) v = 0.0f;  // -0 and +0 are the same place
    Add(&v, sizeof v);
  }
  void Add(int v) { Add(&v, sizeof v); }
};
}  // namespace

uint64_t StateHash::Of(const Scene& scene) {
  Fnv fnv;
  for (const auto& e : scene.entities()) {
    if (!e || e->isTemplate() || !e->activeInHierarchy()) continue;
    Vec3 p = e->transform().position();
    Quat q = e->transform().rotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) fnv.Add(v);
    if (auto* h = e->GetComponent<PlayerHealth>()) fnv.Add(h->currentHealth);
    if (auto* ai = e->GetComponent<MeleeAI>()) fnv.Add(ai->aiHealth);
    if (auto* ai = e->GetComponent<GunnerAI>()) fnv.Add(ai->aiHealth);
  }
  return fnv.h;
}

}  // namespace gw
