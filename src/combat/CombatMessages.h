#pragma once
// The named messages of combat, interned once: hits are sent many times a second.
#include "platform/core/Reflect.h"

namespace gw::combat {

inline const MessageId& GetDamage() {
  static const MessageId id("GetDamage");
  return id;
}
inline const MessageId& GetCollisinDamage() {
  static const MessageId id("GetCollisinDamage");
  return id;
}

}  // namespace gw::combat
