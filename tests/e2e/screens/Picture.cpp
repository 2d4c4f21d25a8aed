/*
 * Loads a PNG as RGB bytes and reduces it to measurements: how varied its colours are, which
 * pixels pass a colour test, and what connected patches those pixels form. MaskOf applies IsInk,
 * IsCarRed or IsFire to a rectangle, and Blobs splits the mask into patches and asks BoxLike about
 * the shape of each. Masks and patches count from the rectangle's corner, not the picture's. The
 * stb_image implementation is compiled here, and a second file defining the same macro would clash
 * at link time.
 */
#include "Picture.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

namespace screens {

std::optional<Picture> Picture::Load(const std::string& path, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 3 makes stb_image deliver RGB whatever the file holds; channels receives the file's
  // own count and is not used.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read");
    return std::nullopt;
  }
  Picture p;
  p.width_ = w;
  p.height_ = h;
  p.pixels_.assign(data, data + std::size_t(w) * std::size_t(h) * 3);
  stbi_image_free(data);
  return p;
}

Picture::Palette Picture::palette() const {
  // A sorted copy of the pixels gives both figures: runs of one colour lie together.
  std::vector<std::uint32_t> colours;
  colours.reserve(std::size_t(width_) * std::size_t(height_));
  for (std::size_t i = 0; i + 2 < pixels_.size(); i += 3)
    colours.push_back(std::uint32_t(pixels_[i]) << 16 | std::uint32_t(pixels_[i + 1]) << 8 | pixels_[i + 2]);
  std::sort(colours.begin(), colours.end());
  Palette result;
  // Sorted colours A A B give distinct = 2 and longest = 2, so the commonest share is 2/3.
  std::size_t run = 0, longest = 0;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (i == 0 || colours[i] != colours[i - 1]) {
      ++result.distinct;
      run = 0;
    }
    longest = std::max(longest, ++run);
  }
  // A picture without pixels counts as one flat colour, so a check for blankness fails it.
  result.commonest = colours.empty() ? 1.0 : double(longest) / double(colours.size());
  return result;
}

// Counts entries equal to 1, while at() accepts anything but 0; the two agree because MaskOf
// writes only 0 and 1.
std::size_t Mask::count() const { return std::size_t(std::count(on.begin(), on.end(), std::uint8_t(1))); }

// The darkest channel decides, so a bright tint such as (255, 255, 200) is not ink.
bool IsInk(Rgb c) { return std::min({c.r, c.g, c.b}) >= 225; }

bool IsCarRed(Rgb c) {
  // The paint is #c0392b: red well above both other channels however it is lit. Orange
  // (ramps, crates) has too much green, brown (buildings) too little red over the rest.
  return c.r >= 90 && c.r >= 2 * int(c.g) && c.r >= 2 * int(c.b);
}

namespace {
// The rectangle must lie inside the picture, since Picture::at does not check its coordinates.
template <typename Test>
Mask MaskOf(const Picture& picture, const PixelRect& rect, Test test) {
  Mask m{rect, std::vector<std::uint8_t>(std::size_t(rect.w) * std::size_t(rect.h))};
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x)
      m.on[std::size_t(y) * std::size_t(rect.w) + std::size_t(x)] = test(picture.at(rect.x + x, rect.y + y)) ? 1 : 0;
  return m;
}

// A hollow rectangle: its outline runs all the way round its box, square at the corners, with
// an empty inside. That is how a font draws a character it has no glyph for.
bool BoxLike(const std::vector<int>& labels, int stride, int label, const PixelRect& b) {
  if (b.w < 8 || b.h < 8) return false;
  // An eighth of the shorter side, but at least 2 px: a 40x64 box gets a band of 5.
  const int band = std::max(2, std::min(b.w, b.h) / 8);
  // Compares labels, not mask bits, so another patch lying within this box does not count.
  auto mine = [&](int x, int y) { return labels[std::size_t(y) * std::size_t(stride) + std::size_t(x)] == label; };
  auto anyIn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (mine(x, y)) return true;
    return false;
  };
  int covered = 0;
  for (int x = b.x; x < b.right(); ++x) {
    covered += anyIn(x, b.y, x + 1, b.y + band);
    covered += anyIn(x, b.bottom() - band, x + 1, b.bottom());
  }
  for (int y = b.y; y < b.bottom(); ++y) {
    covered += anyIn(b.x, y, b.x + band, y + 1);
    covered += anyIn(b.right() - band, y, b.right(), y + 1);
  }
  // Each column and each row can score twice, once per side. A 20x30 box can reach 100 and needs
  // 90, which allows small gaps in the outline.
  if (covered < 0.9 * 2 * (b.w + b.h)) return false;
  const int corner = 2 * band;
  if (!anyIn(b.x, b.y, b.x + corner, b.y + corner) || !anyIn(b.right() - corner, b.y, b.right(), b.y + corner) ||
      !anyIn(b.x, b.bottom() - corner, b.x + corner, b.bottom()) ||
      !anyIn(b.right() - corner, b.bottom() - corner, b.right(), b.bottom()))
    return false;
  const int ix0 = b.x + corner, ix1 = b.right() - corner, iy0 = b.y + corner, iy1 = b.bottom() - corner;
  // With the minimum band of 2 the corners take 4 px from each side, so an 8 px box has no inside
  // left and is refused here.
  if (ix1 <= ix0 || iy1 <= iy0) return false;
  int inside = 0;
  for (int y = iy0; y < iy1; ++y)
    for (int x = ix0; x < ix1; ++x) inside += mine(x, y);
  // A 32x32 box has a band of 4 and a 16x16 inside, where at most 12 of the 256 pixels may be set.
  return inside < 0.05 * (ix1 - ix0) * (iy1 - iy0);
}
}  // namespace

Mask InkMask(const Picture& picture, const PixelRect& rect) { return MaskOf(picture, rect, IsInk); }
Mask RedMask(const Picture& picture, const PixelRect& rect) { return MaskOf(picture, rect, IsCarRed); }

// The comparison of red with blue only bites when blue is above 130: at blue 140, red must reach
// 250 and not just 240.
bool IsFire(Rgb c) {
  // The yellow core of the glow: the lit ramps' orange (255, 146, 73) has too little green,
  // the tan walls too much blue.
  return c.r >= 240 && c.g >= 180 && c.b <= 140 && c.r >= c.b + 110;
}

Mask FireMask(const Picture& picture, const PixelRect& rect) { return MaskOf(picture, rect, IsFire); }

// Flood fill from each set pixel that has no label yet, in row order, so patches come out by their
// topmost row. An explicit stack keeps large patches from exhausting the call stack.
std::vector<Blob> Blobs(const Mask& mask, std::size_t minPixels) {
  const int w = mask.rect.w, h = mask.rect.h;
  std::vector<int> labels(std::size_t(w) * std::size_t(h), -1);
  std::vector<std::pair<int, int>> stack;
  std::vector<Blob> blobs;
  int next = 0;
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      if (!mask.at(sx, sy) || labels[std::size_t(sy) * std::size_t(w) + std::size_t(sx)] >= 0) continue;
      const int label = next++;
      Blob blob;
      int x0 = sx, x1 = sx, y0 = sy, y1 = sy;
      stack.assign(1, {sx, sy});
      labels[std::size_t(sy) * std::size_t(w) + std::size_t(sx)] = label;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        ++blob.pixels;
        blob.cx += x, blob.cy += y;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        // Diagonal neighbours count too, so a thin slanting stroke stays in one piece.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !mask.at(nx, ny)) continue;
            int& l = labels[std::size_t(ny) * std::size_t(w) + std::size_t(nx)];
            if (l >= 0) continue;
            // Labelled when pushed, not when popped, so no pixel enters the stack or the sums
            // twice.
            l = label;
            stack.emplace_back(nx, ny);
          }
      }
      // A patch that is too small is dropped but keeps its labels, so it is not scanned again.
      // Labels are therefore not indices into the result.
      if (blob.pixels < minPixels) continue;
      // Both ends are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
      blob.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
      blob.cx /= double(blob.pixels), blob.cy /= double(blob.pixels);
      blob.boxLike = BoxLike(labels, w, label, blob.box);
      blobs.push_back(blob);
    }
  return blobs;
}

}  // namespace screens
