/*
 * Shows one cell of a tile sheet on a quad each time it is enabled, then fades its tint out. Awake
 * reads the tint and its opacity from the material; OnEnable starts from these to reset life and
 * colour, and holeUpdate counts life down frame by frame.
 */
#include "combat/BulletHoleDecal.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gw {

GW_REGISTER(BulletHoleDecal)

const std::array<Vec2, 4> BulletHoleDecal::quadUVs{Vec2(0, 0), Vec2(0, 1), Vec2(1, 0), Vec2(1, 1)};

void BulletHoleDecal::Reflect(TypeBuilder<BulletHoleDecal>& t) {
  t.Fields<&BulletHoleDecal::lifetime, &BulletHoleDecal::fadeoutpercent, &BulletHoleDecal::frames,
      &BulletHoleDecal::randomRotation, &BulletHoleDecal::deactivate, &BulletHoleDecal::life,
      &BulletHoleDecal::fadeout, &BulletHoleDecal::color, &BulletHoleDecal::orgAlpha>()
      .Methods<&BulletHoleDecal::holeUpdate>();
}

void BulletHoleDecal::Awake() {
  if (MeshRenderer* r = GetComponent<MeshRenderer>()) color = r->material()->GetColor("_TintColor");
  orgAlpha = color.a;
}

void BulletHoleDecal::SetTint() const {
  if (MeshRenderer* r = GetComponent<MeshRenderer>()) r->material()->SetColor("_TintColor", color);
}

void BulletHoleDecal::OnEnable() {
  // A sheet left at its (0, 0) default counts as one cell: a cell index modulo zero columns has
  // no answer.
  const float columns = std::max(frames.x, 1.0f);
  const float rows = std::max(frames.y, 1.0f);
  const int n = static_cast<int>(columns * rows);
  const int k = Random::Range(0, n);
  // With 4 columns and 2 rows, k = 6 gives column 2, row 1: u runs from 0.5 to 0.75 and v from 0.5
  // to 1.
  const int c = k % static_cast<int>(columns);
  const int r = k / static_cast<int>(columns);
  for (std::size_t i = 0; i < 4; ++i)
    uvs_[i] = Vec2((quadUVs[i].x + static_cast<float>(c)) / columns, (quadUVs[i].y + static_cast<float>(r)) / rows);
  if (MeshFilter* filter = GetComponent<MeshFilter>()) {
    if (Mesh* mesh = filter->mesh(); mesh && mesh->vertexCount() == 4) mesh->SetUVs(uvs_);
  }
  if (randomRotation) transform().Rotate(math::kForward, Random::Range(0.0f, 360.0f), Space::Self);
  life = lifetime;
  color.a = orgAlpha;
  // A lifetime of 10 with 80 percent fades over the last 8 seconds; at life 4 the opacity is half
  // of orgAlpha.
  fadeout = lifetime * fadeoutpercent / 100.0f;
  SetTint();
  // Shown again before the old fade has ended, the decal would otherwise have two routines taking
  // time off the same life.
  StopAllRoutines();
  StartRoutine("holeUpdate");
}

Routine BulletHoleDecal::holeUpdate() {
  while (life > 0) {
    life -= Time::deltaTime();
    if (life <= fadeout) {
      color.a = math::Clamp01(math::Lerp(0.0f, orgAlpha, fadeout > 0 ? life / fadeout : 0.0f));
      SetTint();
    }
    co_await NextFrame{};
  }
}

}  // namespace gw
