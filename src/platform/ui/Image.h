#pragma once
// A filled rectangle: a sprite tinted by colour, or plain colour when no sprite is named.
#include <string>

#include "platform/ui/Graphic.h"

namespace gw {

class Image final : public Graphic {
  GW_COMPONENT(Image, Graphic)

  std::string sprite;  // sprite name for the renderer; empty draws plain colour
  bool preserveAspect = false;

  static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace gw
