#pragma once
// What one camera draws, worked out on the CPU alone: the draws of the renderers it sees (and of
// particle systems without a renderer), the lights and blob shadows each draw takes, the shader
// variant each needs, large draws split into screen pieces by the lights over them, the rows
// of the screen the sky can still show, and the order (opaque front to back, transparent back
// to front). A backend draws the list as given; tests build it headless.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/geometry/Bounds.h"
#include "platform/render/Material.h"

namespace gw {

class BlobShadow;
class Camera;
class Light;
class Mesh;
class ParticleSystem;
class Renderer;
class RenderSystem;

class DrawList {
 public:
  static constexpr int kMaxPointLights = 4;  // per draw
  static constexpr int kMaxBlobs = 2;        // per draw
  static constexpr std::size_t kMaxLightCandidates = 16;
  static constexpr std::size_t kMaxBlobCandidates = 8;

  // Window pixels [x0, x1) × [y0, y1), origin bottom left.
  struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t area() const { return empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    PixelRect Intersect(const PixelRect& o) const {
      return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool Contains(const PixelRect& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
  };

  // Which build of the world shader a draw needs. Unlit kinds take no lights.
  struct Variant {
    Shader::Kind kind = Shader::Kind::Diffuse;
    bool instanced = false;
    uint8_t points = 0, blobs = 0;
    bool textured = true, fogged = true;
    bool lit() const { return kind == Shader::Kind::Diffuse || kind == Shader::Kind::DiffuseGlow; }
    // One number per distinct program: unlit colour and alpha-blended particles share theirs
    // (the blend state tells them apart).
    uint32_t key() const;
    static Variant Of(Shader::Kind kind, bool instanced, int points, int blobs, bool textured, bool fogged);
  };

  // The sun, and the point lights and blob shadows worth considering (nearest the camera
  // first); each draw takes the few that reach it.
  struct Lights {
    Vec3 ambient{0};
    Vec3 sunDir{0, -1, 0};
    Vec3 sunColor{0};
    std::size_t points = 0;
    Vec4 pointPos[kMaxLightCandidates];  // xyz, 1 / range (as the shader takes it)
    float pointRange[kMaxLightCandidates];
    Vec3 pointColor[kMaxLightCandidates];
    std::size_t blobs = 0;
    Vec4 blobPos[kMaxBlobCandidates];  // xyz, 1 / max distance below
    Vec4 blobAxes[kMaxBlobCandidates];
    Vec2 blobParams[kMaxBlobCandidates];
    Bounds blobReach[kMaxBlobCandidates];
  };

  // Part of a large draw's screen rectangle and the lights and blobs (bits of the draw's own
  // lists: points from bit 0, blobs from bit kMaxPointLights) that can touch its pixels.
  struct Piece {
    PixelRect rect;
    uint8_t mask = 0;
    Variant variant;
  };

  struct Item {
    Variant variant;  // a split draw's is its first piece's
    uint8_t points = 0, blobs = 0;
    uint8_t point[kMaxPointLights] = {};  // indices into lights()
    uint8_t blob[kMaxBlobs] = {};
    uint32_t firstPiece = 0, pieces = 0;  // pieces() of a split draw; none: one draw with them all
    uint32_t order = 0;                   // as gathered: the tie-break of the sorts
    Material* material = nullptr;         // null: the backend's plain material
    std::shared_ptr<Mesh> mesh;           // null for a particle draw
    Mat4 model{1.0f};
    float distance = 0;
    int queue = 2000;
    Renderer* renderer = nullptr;         // particle draws: the system's renderer or null
    ParticleSystem* particles = nullptr;  // non-null for a particle draw
  };

  DrawList();

  // Gathers the draws of `camera`, drawn into `viewport` (window pixels), of the renderers it
  // sees. Everything of the last build is replaced; no heap use once the lists have grown.
  void Build(RenderSystem& rs, const Camera& camera, const std::vector<Renderer*>& visible, PixelRect viewport);

  // The window pixels a camera draws into (its normalised rect on a drawable of that size).
  static PixelRect ViewportOf(const Camera& camera, int drawableWidth, int drawableHeight);

  const PixelRect& viewport() const { return viewport_; }
  const std::vector<Item>& opaque() const { return opaque_; }
  const std::vector<Item>& transparent() const { return transparent_; }
  const std::vector<Piece>& pieces() const { return pieces_; }
  const Lights& lights() const { return lights_; }
  // The rows of the viewport (its full width) where the sky can show: the rows that a large
  // opaque draw's triangles cover from edge to edge, below or above the rest, are left out (the
  // ground below the horizon). Empty when no pixel is left for the sky.
  const PixelRect& skyRect() const { return skyRect_; }
  // The window pixels that `b` can cover in the last built camera's viewport.
  PixelRect PixelsOf(const Bounds& b) const;

 private:
  void CollectLights(RenderSystem& rs, const Camera& cam);
  bool NeedsFog(const Bounds& b) const;
  // Picks the point lights and blob shadows that reach `b` and the shader variant for them.
  void ChooseLights(Item& item, const Bounds& b, Shader::Kind kind, bool tex);
  void Split(Item& item, const PixelRect& all, const PixelRect* rects, Shader::Kind kind, bool tex, bool fog);
  void Sort();
  // Narrows skyRect_ by the rows that `item`'s front faces, between the near and far planes,
  // cover across the whole viewport.
  void CoverRows(const Item& item);
  void FindSkyRect();

  std::vector<Item> opaque_, transparent_;
  std::vector<Piece> pieces_;
  Lights lights_;
  PixelRect skyRect_;
  // Per viewport row, the part [lo, hi] of the row's centre line that one triangle of a
  // covering draw spans (hi < lo: none yet).
  std::vector<float> rowLo_, rowHi_;
  // The camera being gathered: what PixelsOf and NeedsFog measure against.
  Mat4 viewProj_{1.0f};
  PixelRect viewport_;
  Vec3 camPos_{0};
  bool fogOn_ = true;
  float fogStart_ = 0;
  // Distance, then the list position (a tie-break that keeps registration order).
  template <class T>
  struct Ranked {
    float first;
    int32_t second;
    T* item;
  };
  std::vector<Ranked<Light>> pointScratch_;
  std::vector<Ranked<BlobShadow>> blobScratch_;
};

}  // namespace gw
