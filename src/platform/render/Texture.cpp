/*
 * Holds RGBA pixels in one byte vector and fills it either from a formula or from an image file.
 * The builders construct a square texture, write it pixel by pixel through SetPixel and then set
 * its name, plus clamping and a slice border where the shape needs them. LoadFile copies decoded
 * bytes straight into the vector instead. None of them calls Apply(), so a new texture still has
 * its initial version.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace gw {

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Sizes below 1 are raised to 1, so the pixel vector is never empty at construction. Filling with
// 255 makes a new texture opaque white.
Texture::Texture(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 255) {}

// Reads outside the image return the nearest edge pixel, unlike SetPixel, which drops such writes.
Color Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

std::shared_ptr<Texture> Texture::Solid(Color c, int size) {
  auto t = std::make_shared<Texture>(size, size);
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x) t->SetPixel(x, y, c);
  t->name = "Solid";
  return t;
}

std::shared_ptr<Texture> Texture::Checker(Color a, Color b, int size, int cells) {
  auto t = std::make_shared<Texture>(size, size);
  // Integer division gives the cell's side: 64 / 8 = 8 pixels. Both max calls keep divisors above
  // zero, so 100 cells in 64 pixels gives one-pixel cells.
  int cell = std::max(1, size / std::max(cells, 1));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
  t->name = "Checker";
  return t;
}

std::shared_ptr<Texture> Texture::SoftParticle(int size) {
  auto t = std::make_shared<Texture>(size, size);
  // The centre lies between pixels for even sizes: 31.5 for size 64, so the middle of each edge is
  // at distance 1 and fully clear.
  float c = (static_cast<float>(size) - 1.0f) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;
      float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // Smoothstep eases the falloff at both ends: a = 0.25 gives 0.0625 * 2.5, about 0.156, while
      // 0.5 stays 0.5.
      t->SetPixel(x, y, {1, 1, 1, a * a * (3.0f - 2.0f * a)});
    }
  t->wrapMode = TextureWrapMode::Clamp;
  t->name = "SoftParticle";
  return t;
}

std::shared_ptr<Texture> Texture::Grid(Color fill, Color line, int size, int lineWidth) {
  auto t = std::make_shared<Texture>(size, size);
  // Lines run only along the left and bottom edges; the repeating wrap mode supplies the other two
  // sides from the neighbouring tile.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t->SetPixel(x, y, (x < lineWidth || y < lineWidth) ? line : fill);
  t->name = "Grid";
  return t;
}

std::shared_ptr<Texture> Texture::Circle(int size) {
  auto t = std::make_shared<Texture>(size, size);
  float c = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
      // For size 128, c is 64: alpha is 1 up to 62 pixels from the centre and 0 from 63 on, which
      // leaves a clear margin at the border.
      t->SetPixel(x, y, {1, 1, 1, std::clamp(c - 1.0f - d, 0.0f, 1.0f)});
    }
  t->wrapMode = TextureWrapMode::Clamp;
  t->name = "Circle";
  return t;
}

std::shared_ptr<Texture> Texture::RoundedRect(int size, int radius) {
  auto t = std::make_shared<Texture>(size, size);
  float r = static_cast<float>(radius);
  float s = static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the rectangle shrunk by the radius, minus the radius.
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float dx = std::max({r - px, px - (s - r), 0.0f});
      float dy = std::max({r - py, py - (s - r), 0.0f});
      float d = std::hypot(dx, dy) - r;
      // With size 64 and radius 16, the corner pixel has dx = dy = 15.5, so d is about 5.9 and
      // alpha 0; a pixel halfway along an edge has d = -0.5 and alpha 1.
      t->SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d, 0.0f, 1.0f)});
    }
  t->wrapMode = TextureWrapMode::Clamp;
  t->sliceBorder = radius;
  t->name = "RoundedRect";
  return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(1);  // our rows run bottom to top
  // The last argument makes stb_image return four channels whatever the file holds, which matches
  // the layout of the pixel vector.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("Texture \"" + path + "\" could not be read: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h);
  std::copy(data, data + static_cast<std::ptrdiff_t>(w) * h * 4, t->mutablePixels().begin());
  stbi_image_free(data);
  t->name = path;
  return t;
}

}  // namespace gw
