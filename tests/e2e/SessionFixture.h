#pragma once
// The real session scene, headless, driven by clicks through the UI event system.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/PlayerHealth.h"
#include "game/GameTypes.h"
#include "platform/ads/AdProvider.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "support/World.h"

namespace gw::testing {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
  }
  // A new process on a device with this language; nothing stored unless `prepare` stores it.
  void Launch(SystemLanguage language = SystemLanguage::English, const std::function<void()>& prepare = {}) {
    WorldOptions o;
    o.language = language;
    world.reset();  // one engine at a time: the old one must be gone before the next starts
    world = std::make_unique<World>(o);
    if (prepare) prepare();
    world->LoadScene("session");
    world->Step();
  }

  Entity* Find(const std::string& name) const { return world->scene().FindActiveEntity(name); }
  bool Shown(const std::string& name) const { return Find(name) != nullptr; }
  // The text of a label, or of the Label child of a button.
  std::string TextOf(const std::string& name) const {
    Entity* e = Find(name);
    if (!e) return "<" + name + " not shown>";
    if (Text* t = e->GetComponent<Text>()) return t->text;
    Transform* label = e->transform().Find("Label");
    return label ? label->entity().GetComponent<Text>()->text : "<no text>";
  }
  // Taps the middle of a shown widget, like a finger would, and lets one frame run.
  void Click(const std::string& name) {
    Entity* e = Find(name);
    ASSERT_NE(e, nullptr) << name << " is not on screen";
    Vec2 at = e->GetComponent<RectTransform>()->screenRect().center();
    ASSERT_EQ(EventSystem::Get().PressTargetAt(at), e)
        << name << " is covered at its centre by " << EventSystem::Get().PressTargetAt(at)->name;
    EventSystem::Get().Tap(at);
    world->Step();
  }
  ads::LocalAdProvider& ads() { return *world->engine().GetSystem<ads::AdsSystem>().local(); }
  // A reload ends with the interstitial on top of the new scene: close it by its button.
  void CloseInterstitial() {
    ASSERT_TRUE(ads().fullScreenOnScreen());
    Click("HouseAdClose");
    world->Step();
    ASSERT_FALSE(ads().fullScreenOnScreen());
  }
  GameManager& game() { return *GameManager::myGameManager; }
  PlayerHealth& car() { return *PlayerHealth::instance(); }
  float cameraZ() const { return Find("Main Camera")->transform().position().z; }

  std::unique_ptr<World> world;
};

}  // namespace gw::testing
