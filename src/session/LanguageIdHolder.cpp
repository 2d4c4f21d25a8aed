/*
 * Reflects each widget's cId; the shared cgl starts at -1, outside reflection.
 */
#include "session/LanguageIdHolder.h"

namespace gw {

GW_REGISTER(LanguageIdHolder)

Static<int> LanguageIdHolder::cgl{-1};

void LanguageIdHolder::Reflect(TypeBuilder<LanguageIdHolder>& t) {
  t.Fields<&LanguageIdHolder::cId>();
}

}  // namespace gw
