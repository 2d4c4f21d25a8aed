#pragma once
// A headless engine with every game type registered, for the career tests.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "support/World.h"

namespace gw::testing {

class CareerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    world = std::make_unique<World>();
  }
  Entity* Find(const std::string& name) const { return world->scene().FindActiveEntity(name); }
  // An entity by path from a root, active or not.
  Entity* At(const std::string& path) const {
    for (Entity* root : world->scene().roots()) {
      if (path == root->name) return root;
      if (path.rfind(root->name + "/", 0) != 0) continue;
      if (Transform* t = root->transform().Find(path.substr(root->name.size() + 1))) return &t->entity();
    }
    return nullptr;
  }

  std::unique_ptr<World> world;
};

}  // namespace gw::testing
