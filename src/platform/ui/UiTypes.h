#pragma once

namespace gw {
// Registers Canvas, RectTransform, Graphic, Image, Text and Button with the type registry.
void RegisterPlatformUiTypes();
}  // namespace gw
