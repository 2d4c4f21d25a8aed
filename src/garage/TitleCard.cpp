/*
 * Shows its scene for `seconds`, then loads the next one; Invoke calls LoadNext by its registered
 * name.
 */
#include "garage/TitleCard.h"

#include "platform/core/Engine.h"

namespace gw {

GW_REGISTER(TitleCard)

void TitleCard::Reflect(TypeBuilder<TitleCard>& t) {
  t.Fields<&TitleCard::nextScene, &TitleCard::seconds>().Methods<&TitleCard::LoadNext>();
}

void TitleCard::Start() { Invoke("LoadNext", seconds); }

void TitleCard::LoadNext() { SceneManager::LoadScene(nextScene); }

}  // namespace gw
