#pragma once
// An RGBA image with 8 bits per channel, kept on the CPU; the backend uploads it when its
// version changes. Row 0 is the bottom row, as texture coordinates count from the bottom.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/Assets.h"

namespace gw {

// Point: nearest texel. Bilinear: four texels blended within the nearest mip level (the cheap
// default: a software rasteriser pays for every texel read). Trilinear: the two nearest levels
// blended as well, for surfaces seen at grazing angles where mip seams would show.
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture final : public Asset {
 public:
  Texture(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  // Pixels along each edge that a UI image keeps unstretched (nine-slice); 0: stretch it all.
  int sliceBorder = 0;

  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);  // outside the image: ignored
  // 4 bytes per pixel, rows bottom to top.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  // Call after writing pixels so the backend takes the new image.
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }

  // Built-in images, so that content needs no files: also reachable by these names through the
  // asset registry ("White", "Checker", "SoftParticle", "Grid", "Circle", "RoundedRect").
  static std::shared_ptr<Texture> Solid(Color c, int size = 4);
  static std::shared_ptr<Texture> Checker(Color a, Color b, int size = 64, int cells = 8);
  static std::shared_ptr<Texture> SoftParticle(int size = 64);  // white, alpha falls off radially
  static std::shared_ptr<Texture> Grid(Color fill, Color line, int size = 128, int lineWidth = 3);
  // White disc with a smooth rim on a clear background (round on-screen buttons).
  static std::shared_ptr<Texture> Circle(int size = 128);
  // White rounded rectangle with a slice border of `radius`, for panels and buttons of any size.
  static std::shared_ptr<Texture> RoundedRect(int size = 64, int radius = 16);
  // A PNG/TGA/JPEG file; null (and an error line) if it cannot be read.
  static std::shared_ptr<Texture> LoadFile(const std::string& path);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace gw
