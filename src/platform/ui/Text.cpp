/*
 * Registers the Text component and lists the seven fields that reflection sees.
 */
#include "platform/ui/Text.h"

namespace gw {

GW_REGISTER(Text)

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Fields<&Text::text, &Text::fontSize, &Text::font, &Text::alignment, &Text::outline, &Text::outlineColor,
      &Text::outlineWidth>();
}

}  // namespace gw
