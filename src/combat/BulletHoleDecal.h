#pragma once
// A decal on a pooled impact: each time it is shown it takes a random cell of its tile sheet,
// turns by a random angle if asked and fades out over the last part of its life.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class BulletHoleDecal : public Component {
  GW_COMPONENT(BulletHoleDecal, Component)

  static const std::array<Vec2, 4> quadUVs;  // one tile's corners, in the quad's vertex order
  float lifetime = 10;        // seconds until fully faded
  float fadeoutpercent = 80;  // the last part of the life, percent, spent fading
  Vec2 frames{0, 0};          // tile sheet: columns (x), rows (y)
  bool randomRotation = false;
  bool deactivate = false;    // kept, read by nothing
  float life = 0;             // seconds left
  float fadeout = 0;          // length of the fade, seconds
  Color color;                // current tint
  float orgAlpha = 0;         // the tint's opacity as the material sets it

  void Awake() override;
  void OnEnable() override;
  Routine holeUpdate();

  static void Reflect(TypeBuilder<BulletHoleDecal>& t);

 private:
  void SetTint() const;
  std::vector<Vec2> uvs_ = std::vector<Vec2>(4);  // kept, so a reuse does not reach the heap
};

}  // namespace gw
