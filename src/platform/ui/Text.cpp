#include "platform/ui/Text.h"

namespace gw {

GW_REGISTER(Text)

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("font", &Text::font)
      .Field("alignment", &Text::alignment);
}

}  // namespace gw
