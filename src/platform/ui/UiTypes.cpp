/*
 * Hands six UI component types to the registry in one call, the Graphic base ahead of Image and
 * Text.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw {

void RegisterPlatformUiTypes() { RegisterTypes<Canvas, RectTransform, Graphic, Image, Text, Button>(); }

}  // namespace gw
