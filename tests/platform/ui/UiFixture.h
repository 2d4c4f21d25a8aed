/*
 * Gives the UI tests a fresh headless world apiece and short helpers that build canvases, images
 * and buttons in it. MakeButton builds on MakeImage, and both need a parent that already exists.
 * Events go in through events() and take effect for the tests when the world is stepped.
 */
#pragma once
// Small widget trees built in code for the UI tests.
#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTypes.h"
#include "support/World.h"

namespace gw::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPlatformUiTypes(); }

  Entity* MakeCanvas(const char* name = "Canvas", int order = 0) {
    Entity* e = world.CreateEntity(name);
    e->AddComponent<RectTransform>();
    e->AddComponent<Canvas>()->sortingOrder = order;
    return e;
  }
  // A widget with its bottom-left corner at `min` (pixels from the parent's bottom left).
  Entity* MakeImage(Entity* parent, const char* name, Vec2 min, Vec2 size) {
    Entity* e = world.CreateEntity(name, &parent->transform());
    auto* rt = e->AddComponent<RectTransform>();
    // With anchors and pivot all at the bottom-left corner, anchoredPosition is simply that
    // corner's offset and sizeDelta the plain size.
    rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0);
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    e->AddComponent<Image>();
    return e;
  }
  Entity* MakeButton(Entity* parent, const char* name, Vec2 min, Vec2 size, int* clicks) {
    Entity* e = MakeImage(parent, name, min, size);
    // The counter is held by pointer, so it must be valid and outlive any step that can click the
    // button.
    e->AddComponent<Button>()->onClick.AddListener([clicks] { ++*clicks; });
    return e;
  }
  EventSystem& events() { return world.engine().GetSystem<EventSystem>(); }

  World world;
};

}  // namespace gw::testing
