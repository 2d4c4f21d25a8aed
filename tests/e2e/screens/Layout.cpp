/*
 * Works out widget rectangles, text styles and the canvas scale from a template's JSON. Load
 * parses the file into root_; Rect and Text then resolve a path through Chain, which returns
 * pointers into root_, and read the components they need. Rect carries a box down that chain in
 * y-up units and turns it into image pixels only at the end. Failures come back as an empty
 * optional with the reason in error.
 */
#include "Layout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace screens {

namespace {

struct Vec {
  double x = 0, y = 0;
};

// A rectangle in layout units: origin bottom-left, y up, as the widgets are laid out.
struct Box {
  Vec min, size;
};

// Gives the first component of that type, or null when the entity has no component array or no
// match.
const nlohmann::json* Component(const nlohmann::json& entity, const char* type) {
  auto it = entity.find("components");
  if (it == entity.end() || !it->is_array()) return nullptr;
  for (const auto& c : *it)
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// The fallback stands in for a field that is absent or is not a pair. The two elements must be
// numbers, or get<double> throws.
Vec Field(const nlohmann::json& c, const char* name, Vec fallback) {
  auto it = c.find(name);
  if (it == c.end() || !it->is_array() || it->size() != 2) return fallback;
  return {(*it)[0].get<double>(), (*it)[1].get<double>()};
}

// The canvas scale: the reference resolution blended between width and height in log space.
double ScaleFactor(const nlohmann::json& canvas, double width, double height) {
  Vec ref = Field(canvas, "referenceResolution", {0, 0});
  if (!(ref.x > 0 && ref.y > 0)) return 1.0;
  double m = std::clamp(canvas.value("matchWidthOrHeight", 0.0), 0.0, 1.0);
  // Doubling one side and halving the other cancel out at m = 0.5. For a reference of 800x600 and
  // a screen of 1600x600, m = 0.5 gives 2^(1 * 0.5 + 0 * 0.5), about 1.41.
  return std::exp2(std::log2(width / ref.x) * (1.0 - m) + std::log2(height / ref.y) * m);
}

// With default fields in a 1280x720 parent at scale 1, the anchors meet at (640, 360), the size is
// 100x100 and the lower left corner lands at (590, 310).
Box Place(const nlohmann::json& rt, const Box& parent, double scale) {
  Vec anchorMin = Field(rt, "anchorMin", {0.5, 0.5});
  Vec anchorMax = Field(rt, "anchorMax", {0.5, 0.5});
  Vec pos = Field(rt, "anchoredPosition", {0, 0});
  Vec delta = Field(rt, "sizeDelta", {100, 100});
  Vec pivot = Field(rt, "pivot", {0.5, 0.5});
  Vec boxMin{parent.min.x + anchorMin.x * parent.size.x, parent.min.y + anchorMin.y * parent.size.y};
  Vec boxSize{(anchorMax.x - anchorMin.x) * parent.size.x, (anchorMax.y - anchorMin.y) * parent.size.y};
  // Only the offsets written in the template are scaled. The parent's box is already in screen
  // units, so scaling the anchor box too would apply the factor twice.
  Vec size{boxSize.x + delta.x * scale, boxSize.y + delta.y * scale};
  Vec pivotPoint{boxMin.x + boxSize.x * pivot.x + pos.x * scale, boxMin.y + boxSize.y * pivot.y + pos.y * scale};
  return {{pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y}, size};
}

}  // namespace

std::optional<Layout> Layout::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  Layout layout;
  try {
    layout.root_ = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    error = path + ": " + e.what();
    return std::nullopt;
  }
  return layout;
}

// The root comes first and is not named in the path, so a successful chain is never empty and an
// empty one means failure. Among children of the same name the first wins. The pointers stay valid
// only while root_ is unchanged.
std::vector<const nlohmann::json*> Layout::Chain(const std::string& path, std::string& error) const {
  std::vector<const nlohmann::json*> chain{&root_};
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    const nlohmann::json* found = nullptr;
    auto children = chain.back()->find("children");
    if (children != chain.back()->end() && children->is_array())
      for (const auto& child : *children)
        if (child.value("name", "") == name) {
          found = &child;
          break;
        }
    if (!found) {
      error = "no entity \"" + path + "\" in the layout (\"" + name + "\" is missing)";
      return {};
    }
    chain.push_back(found);
  }
  return chain;
}

std::optional<TextStyle> Layout::Text(const std::string& path, std::string& error) const {
  auto chain = Chain(path, error);
  if (chain.empty()) return std::nullopt;
  const auto* text = Component(*chain.back(), "Text");
  if (!text) {
    error = "\"" + path + "\" has no Text";
    return std::nullopt;
  }
  return TextStyle{text->value("text", ""), text->value("fontSize", 14.0), text->value("alignment", "UpperLeft")};
}

double Layout::Scale(int width, int height) const {
  // The scale of the first canvas found, depth first: the session screens have one.
  std::vector<const nlohmann::json*> todo{&root_};
  // Children are taken from the back of the list, so later siblings are searched first; this
  // matters only if a template has several canvases.
  while (!todo.empty()) {
    const nlohmann::json* e = todo.back();
    todo.pop_back();
    if (const auto* canvas = Component(*e, "Canvas")) return ScaleFactor(*canvas, width, height);
    if (auto c = e->find("children"); c != e->end() && c->is_array())
      for (const auto& child : *c) todo.push_back(&child);
  }
  return 1.0;
}

std::optional<PixelRect> Layout::Rect(const std::string& path, int width, int height, std::string& error) const {
  auto chain = Chain(path, error);
  if (chain.empty()) return std::nullopt;

  // Down the chain: the outermost canvas spans the screen and sets the scale; every rect
  // transform below it is placed inside the nearest rect above it.
  const Box screen{{0, 0}, {double(width), double(height)}};
  Box parent = screen;
  double scale = 1.0;
  bool inCanvas = false;
  for (const nlohmann::json* e : chain) {
    // Only the first canvas resets the box to the full screen, whatever was placed above it. A
    // canvas nested below it is placed by its RectTransform like any other widget.
    if (const auto* canvas = Component(*e, "Canvas"); canvas && !inCanvas) {
      inCanvas = true;
      scale = ScaleFactor(*canvas, width, height);
      parent = screen;
    } else if (const auto* rt = Component(*e, "RectTransform")) {
      parent = Place(*rt, parent, scale);
    }
  }
  if (!inCanvas) {
    error = "\"" + path + "\" is not under a canvas";
    return std::nullopt;
  }
  // To image pixels: flip y, and keep only whole pixels that lie inside the rectangle.
  int x0 = int(std::ceil(parent.min.x)), x1 = int(std::floor(parent.min.x + parent.size.x));
  // The top edge becomes the smaller y. At height 720, a box from y = 600 with height 50.5 has its
  // top at 69.5, so rows 70 up to but not including 120 remain.
  int y0 = int(std::ceil(height - (parent.min.y + parent.size.y))), y1 = int(std::floor(height - parent.min.y));
  x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
  // A rectangle partly off the screen is cropped, and one without a whole visible pixel is an
  // error, so a returned rectangle is at least 1x1.
  if (x1 <= x0 || y1 <= y0) {
    error = "\"" + path + "\" lies off the screen";
    return std::nullopt;
  }
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace screens
