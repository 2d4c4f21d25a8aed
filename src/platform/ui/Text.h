#pragma once
// A text label (UTF-8; English and Chinese). Drawn by the renderer inside the widget's rect.
#include <array>
#include <string>

#include "platform/ui/Graphic.h"

namespace gw {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text final : public Graphic {
  GW_COMPONENT(Text, Graphic)

  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 14;             // pixels at canvas scale 1
  std::string font;              // font name for the renderer; empty: the default (with Chinese glyphs)
  TextAnchor alignment = TextAnchor::UpperLeft;
  // A dark rim around every glyph, for labels drawn straight over the world (the head-up display,
  // the title): white on a pale sky is unreadable without it.
  bool outline = false;
  Color outlineColor{0, 0, 0, 0.85f};  // its opacity is also scaled by the text's own
  float outlineWidth = 2;               // pixels at canvas scale 1

  static void Reflect(TypeBuilder<Text>& t);
};

}  // namespace gw
