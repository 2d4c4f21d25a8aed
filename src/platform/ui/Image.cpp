/*
 * Registers the Image component and reflects its two own fields.
 */
#include "platform/ui/Image.h"

namespace gw {

GW_REGISTER(Image)

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Fields<&Image::sprite, &Image::preserveAspect>();
}

}  // namespace gw
