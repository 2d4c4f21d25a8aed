#pragma once
// Bobs its entity up and down without end (and, with MyStartR, pulses its colour to red). Its
// entries are for scene events; nothing in the game calls them.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class FloatTween : public Component {
  GW_COMPONENT(FloatTween, Component)

  Ref<Entity> go;  // the entity being tweened (its own)

  void MyStart();         // world height, +1 m
  void MyStart(float y);  // local height, +y
  void MyStartR(float y);  // local height, +y, and the colour pulsing to red

  static void Reflect(TypeBuilder<FloatTween>& t);
};

}  // namespace gw
