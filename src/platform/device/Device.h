#pragma once
// The device, as the game sees it.
#include "platform/core/SystemLanguage.h"

namespace gw {

class Device {
 public:
  static SystemLanguage language();  // from the command line, else the locale
};

}  // namespace gw
