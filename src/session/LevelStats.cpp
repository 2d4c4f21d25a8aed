/*
 * Counts level events on one registered instance that the static operations look up at each call.
 * Awake must have run first: until then additions are dropped and the getters give 0, each with an
 * error line.
 */
#include "session/LevelStats.h"

#include "platform/core/Log.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(LevelStats)

Static<Ref<LevelStats>> LevelStats::levelScores{nullptr};

void LevelStats::Reflect(TypeBuilder<LevelStats>& b) {
  b.Fields<&LevelStats::k, &LevelStats::v, &LevelStats::t>();
}

void LevelStats::Awake() { levelScores = this; }

namespace {
// Called before any LevelStats exists: an error line instead of a crash.
LevelStats* Live() {
  LevelStats* s = LevelStats::levelScores.get();
  if (!s) Log::Error("LevelStats: no instance registered");
  return s;
}
}  // namespace

void LevelStats::AddK() {
  if (LevelStats* s = Live()) s->k += 1;
}
void LevelStats::AddV() {
  if (LevelStats* s = Live()) s->v += 1;
}
// With t at 30 and 200 in money, adding 50 gives 80 and 250. Without a live instance the money is
// not paid either.
void LevelStats::AddT(int a) {
  LevelStats* s = Live();
  if (!s) return;
  s->t += a;
  PlayerData::SetPlayerMoney(a + PlayerData::PlayerMoney());
}
int LevelStats::getK() { return Live() ? levelScores->k : 0; }
int LevelStats::getV() { return Live() ? levelScores->v : 0; }
int LevelStats::getT() { return Live() ? levelScores->t : 0; }

}  // namespace gw
