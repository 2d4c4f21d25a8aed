// Draws the game's icon as a PNG of any size, from the same shapes as data/icons/gunwheel.svg:
// a rounded dark square, a tyre with its rim, hub and five lugs, and a red gun barrel with its
// muzzle. Each pixel is the average of 4 x 4 samples, so the edges are smooth at small sizes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Hex(unsigned v) {
  return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
          static_cast<float>(v & 255) / 255.0f};
}

bool InCircle(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InRoundedRect(float x, float y, float x0, float y0, float w, float h, float r) {
  if (x < x0 || y < y0 || x > x0 + w || y > y0 + h) return false;
  float qx = std::fmax(std::fmax(x0 + r - x, x - (x0 + w - r)), 0.0f);
  float qy = std::fmax(std::fmax(y0 + r - y, y - (y0 + h - r)), 0.0f);
  return qx * qx + qy * qy <= r * r;
}

// The shapes in the SVG's 256-unit space, painted back to front; returns false for no paint.
bool Paint(float x, float y, Rgb& out) {
  bool painted = false;
  auto fill = [&](bool inside, unsigned colour) {
    if (!inside) return;
    out = Hex(colour);
    painted = true;
  };
  fill(InRoundedRect(x, y, 8, 8, 240, 240, 40), 0x1f2a36);
  fill(InCircle(x, y, 128, 148, 80), 0x141414);
  fill(InCircle(x, y, 128, 148, 46), 0x9aa3ad);
  fill(InCircle(x, y, 128, 148, 16), 0x3a3f45);
  const float lugs[5][2] = {{128, 118}, {156.5f, 138.7f}, {145.6f, 172.3f}, {110.4f, 172.3f}, {99.5f, 138.7f}};
  for (const auto& l : lugs) fill(InCircle(x, y, l[0], l[1], 6), 0x3a3f45);
  fill(InRoundedRect(x, y, 36, 40, 184, 30, 10), 0xc0392b);
  fill(InRoundedRect(x, y, 200, 34, 28, 42, 6), 0x7f2419);
  return painted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gw_icon SIZE OUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "gw_icon: size must be 16 to 1024 pixels\n");
    return 2;
  }
  constexpr int kSamples = 4;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  float scale = 256.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) * scale;
          float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) * scale;
          Rgb c{};
          if (!Paint(x, y, c)) continue;
          r += c.r;
          g += c.g;
          b += c.b;
          a += 1;
        }
      unsigned char* p = &pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                  static_cast<std::size_t>(px)) * 4];
      // Colour is averaged over the covered samples only (straight alpha, no dark fringe).
      float n = a > 0 ? a : 1;
      p[0] = static_cast<unsigned char>(std::lround(r / n * 255));
      p[1] = static_cast<unsigned char>(std::lround(g / n * 255));
      p[2] = static_cast<unsigned char>(std::lround(b / n * 255));
      p[3] = static_cast<unsigned char>(std::lround(a / (kSamples * kSamples) * 255));
    }
  if (!stbi_write_png(argv[2], size, size, 4, pixels.data(), size * 4)) {
    std::fprintf(stderr, "gw_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
