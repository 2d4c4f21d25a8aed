// Where a widget of a template lands on the screen, worked out from the template file alone, so
// that a screenshot can be checked against the layout the designer wrote rather than against
// whatever the engine happened to compute.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace screens {

// A rectangle in image pixels: origin top-left, y down (the PNG's rows).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
};

// What a Text component of the layout asks for.
struct TextStyle {
  std::string text;
  double fontSize = 0;
  std::string alignment;  // "MiddleCenter", "MiddleLeft", ...
};

class Layout {
 public:
  // Loads a template file (entities with "name", "components" and "children").
  static std::optional<Layout> Load(const std::string& path, std::string& error);

  // The screen rectangle of the entity at a slash-separated path of names below the template's
  // root ("Canvas/PanelStart/btnStart"), for a screen of width x height pixels.
  std::optional<PixelRect> Rect(const std::string& path, int width, int height, std::string& error) const;
  // The Text component of that entity.
  std::optional<TextStyle> Text(const std::string& path, std::string& error) const;
  // The canvas scale for a screen of that size: font sizes and offsets are multiplied by it.
  double Scale(int width, int height) const;

 private:
  std::vector<const nlohmann::json*> Chain(const std::string& path, std::string& error) const;

  nlohmann::json root_;
};

}  // namespace screens
