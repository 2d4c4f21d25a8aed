/*
 * Turns a click on the entity's Button into a scene change. Awake adds the listener, and Go does
 * the work.
 */
#include "garage/SceneButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "session/GameManager.h"

namespace gw {

GW_REGISTER(SceneButton)

void SceneButton::Reflect(TypeBuilder<SceneButton>& t) {
  t.Fields<&SceneButton::scene, &SceneButton::startGame>().Methods<&SceneButton::Go>();
}

void SceneButton::Awake() {
  Button* button = GetComponent<Button>();
  if (!button) {
    Log::Error("SceneButton: no Button on its entity", &entity());
    return;
  }
  Ref<SceneButton> self(this);
  button->onClick.AddListener([self] {
    if (SceneButton* b = self.get()) b->Go();
  });
}

void SceneButton::Go() {
  // A static member, so it outlives this scene; it is set before the load so that the next session
  // finds it.
  GameManager::startGame = startGame;
  SceneManager::LoadScene(scene);
}

}  // namespace gw
