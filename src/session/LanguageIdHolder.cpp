#include "session/LanguageIdHolder.h"

namespace gw {

GW_REGISTER(LanguageIdHolder)

int LanguageIdHolder::cgl = -1;

void LanguageIdHolder::Reflect(TypeBuilder<LanguageIdHolder>& t) {
  t.Field("cId", &LanguageIdHolder::cId).Statics([] { cgl = -1; });
}

}  // namespace gw
