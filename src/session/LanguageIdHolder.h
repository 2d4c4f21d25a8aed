#pragma once
// A widget's text identifier in the career localisation table, and the process-wide copy of the
// career language number.
#include "platform/core/Component.h"
#include "platform/core/Static.h"

namespace gw {

class LanguageIdHolder : public Component {
  GW_COMPONENT(LanguageIdHolder, Component)

  int cId = 0;          // row of the localisation table
  static Static<int> cgl;       // career language, set by every write of PlayerData's CLanguage; -1 at start

  static void Reflect(TypeBuilder<LanguageIdHolder>& t);
};

}  // namespace gw
