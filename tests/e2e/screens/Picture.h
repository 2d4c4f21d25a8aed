// A screenshot in memory and the few measurements the screen checks make on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Layout.h"

namespace screens {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

class Picture {
 public:
  static std::optional<Picture> Load(const std::string& path, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const {
    const std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }

  // How many different colours the whole picture holds, and the share of its most common one.
  struct Palette {
    std::size_t distinct = 0;
    double commonest = 0;
  };
  Palette palette() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;  // RGB rows, top row first
};

// A yes/no mask over one rectangle of a picture.
struct Mask {
  PixelRect rect;
  std::vector<std::uint8_t> on;  // rect.w * rect.h, rows top first
  bool at(int x, int y) const { return on[std::size_t(y) * std::size_t(rect.w) + std::size_t(x)] != 0; }
  std::size_t count() const;
};

// The labels are white: ink is a pixel close to pure white.
bool IsInk(Rgb c);
Mask InkMask(const Picture& picture, const PixelRect& rect);
// Pixels that light the car body's red paint (bright or in shade), and nothing orange or brown.
bool IsCarRed(Rgb c);
Mask RedMask(const Picture& picture, const PixelRect& rect);
// Pixels of a blast's fire: full red, much green, little blue (the yellow of the glow).
bool IsFire(Rgb c);
Mask FireMask(const Picture& picture, const PixelRect& rect);

// One 8-connected patch of a mask; the box is in mask coordinates.
struct Blob {
  std::size_t pixels = 0;
  PixelRect box;
  double cx = 0, cy = 0;  // centroid
  bool boxLike = false;  // a hollow rectangle with square corners: a missing-glyph box
};
std::vector<Blob> Blobs(const Mask& mask, std::size_t minPixels);

}  // namespace screens
