#include "platform/ui/Image.h"

namespace gw {

GW_REGISTER(Image)

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite).Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace gw
