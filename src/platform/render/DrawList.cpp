#include "platform/render/DrawList.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/geometry/Frustum.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSystem.h"

namespace gw {

uint32_t DrawList::Variant::key() const {
  bool glow = kind == Shader::Kind::DiffuseGlow && !instanced;
  int base = lit() ? (glow ? 1 : 0) : kind == Shader::Kind::ParticleAdditive ? 3 : 2;
  return static_cast<uint32_t>(base) | (instanced ? 8u : 0u) | (static_cast<uint32_t>(points) << 4) |
         (static_cast<uint32_t>(blobs) << 8) | (textured ? 1u << 12 : 0u) | (fogged ? 1u << 13 : 0u);
}

DrawList::Variant DrawList::Variant::Of(Shader::Kind kind, bool instanced, int points, int blobs, bool textured,
                                        bool fogged) {
  Variant v;
  v.kind = kind;
  v.instanced = instanced;
  v.textured = textured;
  v.fogged = fogged;
  if (v.lit()) {
    v.points = static_cast<uint8_t>(points);
    v.blobs = static_cast<uint8_t>(blobs);
  }
  return v;
}

DrawList::DrawList() { pieces_.reserve(256); }

DrawList::PixelRect DrawList::ViewportOf(const Camera& cam, int w, int h) {
  auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  int vx = static_cast<int>(std::lround(cam.rect.x * fw));
  int vy = static_cast<int>(std::lround(cam.rect.y * fh));
  int vw = std::max(1, static_cast<int>(std::lround(cam.rect.z * fw)));
  int vh = std::max(1, static_cast<int>(std::lround(cam.rect.w * fh)));
  return {vx, vy, vx + vw, vy + vh};
}

void DrawList::Build(RenderSystem& rs, const Camera& cam, const std::vector<Renderer*>& visible, PixelRect viewport) {
  CollectLights(rs, cam);
  Vec3 camPos = cam.transform().position();
  viewProj_ = cam.viewProjectionMatrix();
  viewport_ = viewport;
  camPos_ = camPos;
  fogOn_ = rs.settings.fog;
  fogStart_ = rs.settings.fogStart;
  pieces_.clear();

  opaque_.clear();
  transparent_.clear();
  for (Renderer* r : visible) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      MeshFilter* f = mr->GetComponent<MeshFilter>();
      if (!f || !f->sharedMesh || f->sharedMesh->triangleCount() == 0) continue;
      const Mat4& model = mr->transform().localToWorldMatrix();
      Bounds wb = mr->bounds();
      float dist = math::Distance(camPos, wb.center);
      auto add = [&](Material* m) {
        const Shader* s = m ? m->shader().get() : nullptr;
        Item it;
        it.material = m;
        it.mesh = f->sharedMesh;
        it.model = model;
        it.distance = dist;
        it.queue = s ? s->renderQueue() : 2000;
        it.renderer = r;
        it.particles = nullptr;
        ChooseLights(it, wb, s ? s->kind() : Shader::Kind::Diffuse, m && m->mainTexture);
        (it.queue < 3000 ? opaque_ : transparent_).push_back(std::move(it));
      };
      if (mr->sharedMaterials.empty()) add(nullptr);
      for (const auto& m : mr->sharedMaterials)
        if (m) add(m.get());
    } else if (auto* pr = dynamic_cast<ParticleSystemRenderer*>(r)) {
      ParticleSystem* ps = pr->GetComponent<ParticleSystem>();
      if (!ps || !ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
      Material* m = pr->sharedMaterial().get();
      const Shader* s = m ? m->shader().get() : nullptr;
      Item it;
      it.variant = Variant::Of(s ? s->kind() : Shader::Kind::ParticleAlpha, false, 0, 0, true, fogOn_);
      it.material = m;
      it.model = Mat4(1.0f);
      it.distance = math::Distance(camPos, pr->bounds().center);
      it.queue = 3000;
      it.renderer = r;
      it.particles = ps;
      transparent_.push_back(std::move(it));
    }
  }
  // Particle systems without a renderer of their own draw as soft billboards.
  Frustum fr = cam.frustum();
  for (ParticleSystem* ps : rs.particleSystems()) {
    if (ps->particleCount() == 0 || ps->GetComponent<ParticleSystemRenderer>()) continue;
    Bounds b = ps->bounds();
    if (!fr.Intersects(b)) continue;
    Item it;
    it.variant = Variant::Of(Shader::Kind::ParticleAlpha, false, 0, 0, true, fogOn_);
    it.material = nullptr;
    it.model = Mat4(1.0f);
    it.distance = math::Distance(camPos, b.center);
    it.queue = 3000;
    it.renderer = nullptr;
    it.particles = ps;
    transparent_.push_back(std::move(it));
  }

  Sort();
  FindSkyRect();
}

void DrawList::FindSkyRect() {
  skyRect_ = viewport_;
  int rows = viewport_.y1 - viewport_.y0;
  if (rows <= 0) return;
  rowLo_.assign(static_cast<std::size_t>(rows), 1.0f);
  rowHi_.assign(static_cast<std::size_t>(rows), 0.0f);
  bool any = false;
  for (const Item& it : opaque_) {
    // Only a draw whose box spans the viewport from side to side can cover whole rows, and only
    // a few of its triangles are worth walking (the ground's top face).
    if (!it.mesh || it.mesh->triangleCount() > 12) continue;
    Bounds wb = it.renderer ? it.renderer->bounds() : Bounds();
    PixelRect r = PixelsOf(wb);
    if (r.x0 > viewport_.x0 || r.x1 < viewport_.x1) continue;
    CoverRows(it);
    any = true;
  }
  if (!any) return;
  // A row counts as covered when its centre line is covered a pixel past both sides; the sky
  // keeps one more row on each side of what is left, so rounding never leaves a pixel unpainted.
  float left = static_cast<float>(viewport_.x0) - 1.0f, right = static_cast<float>(viewport_.x1) + 1.0f;
  auto covered = [&](int row) {
    auto k = static_cast<std::size_t>(row);
    return rowLo_[k] <= left && rowHi_[k] >= right;
  };
  int first = 0, last = rows - 1;
  while (first < rows && covered(first)) ++first;
  if (first == rows) {
    skyRect_ = {};
    return;
  }
  while (last > first && covered(last)) --last;
  skyRect_.y0 = viewport_.y0 + std::max(first - 1, 0);
  skyRect_.y1 = viewport_.y0 + std::min(last + 2, rows);
}

void DrawList::CoverRows(const Item& item) {
  const auto& verts = item.mesh->vertices();
  const auto& tris = item.mesh->triangles();
  Mat4 mvp = viewProj_ * item.model;
  // Front faces wind clockwise on screen, counter-clockwise for a mirrored model (the
  // backend's face order).
  bool mirrored = glm::determinant(glm::mat3(item.model)) < 0;
  float w = static_cast<float>(viewport_.x1 - viewport_.x0), h = static_cast<float>(viewport_.y1 - viewport_.y0);
  int rows = viewport_.y1 - viewport_.y0;
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    // Clipped to the near (z >= -w) and far (z <= w) planes: what is beyond the far plane is not
    // drawn and leaves the sky showing.
    Vec4 poly[5], tmp[5];
    int n = 3;
    for (int k = 0; k < 3; ++k) poly[k] = mvp * Vec4(verts[tris[t + static_cast<std::size_t>(k)]], 1.0f);
    for (float side : {1.0f, -1.0f}) {
      int m = 0;
      for (int k = 0; k < n; ++k) {
        const Vec4& a = poly[k];
        const Vec4& b = poly[(k + 1) % n];
        float da = a.w + side * a.z, db = b.w + side * b.z;  // >= 0 inside
        if (da >= 0) tmp[m++] = a;
        if ((da >= 0) != (db >= 0)) tmp[m++] = a + (b - a) * (da / (da - db));
      }
      n = m;
      std::copy_n(tmp, n, poly);
      if (n < 3) break;
    }
    if (n < 3) continue;
    Vec2 px[5];
    float ymin = 1e30f, ymax = -1e30f;
    for (int k = 0; k < n; ++k) {
      float iw = 1.0f / std::max(poly[k].w, 1e-6f);
      px[k] = {static_cast<float>(viewport_.x0) + (poly[k].x * iw * 0.5f + 0.5f) * w, (poly[k].y * iw * 0.5f + 0.5f) * h};
      ymin = std::min(ymin, px[k].y);
      ymax = std::max(ymax, px[k].y);
    }
    float area = 0;
    for (int k = 0; k < n; ++k) {
      const Vec2& a = px[k];
      const Vec2& b = px[(k + 1) % n];
      area += a.x * b.y - b.x * a.y;
    }
    if (mirrored ? area <= 0 : area >= 0) continue;  // culled as a back face (or no area)
    int r0 = std::max(0, static_cast<int>(std::ceil(ymin - 0.5f)));
    int r1 = std::min(rows - 1, static_cast<int>(std::floor(ymax - 0.5f)));
    for (int row = r0; row <= r1; ++row) {
      float y = static_cast<float>(row) + 0.5f;
      float lo = 1e30f, hi = -1e30f;
      for (int k = 0; k < n; ++k) {
        const Vec2& a = px[k];
        const Vec2& b = px[(k + 1) % n];
        if ((a.y <= y) == (b.y <= y)) continue;
        float x = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (hi < lo) continue;
      // Triangles of one face meet along an edge: their spans join into one.
      auto k = static_cast<std::size_t>(row);
      float& L = rowLo_[k];
      float& H = rowHi_[k];
      if (H < L) {
        L = lo;
        H = hi;
      } else if (lo <= H + 0.01f && hi >= L - 0.01f) {
        L = std::min(L, lo);
        H = std::max(H, hi);
      } else if (hi - lo > H - L) {
        L = lo;
        H = hi;
      }
    }
  }
}

void DrawList::Sort() {
  // Front to back, so that what is hidden behind a nearer draw fails the depth test before its
  // fragment shader runs (the rasteriser's early depth test); the state sort only breaks ties.
  for (std::size_t i = 0; i < opaque_.size(); ++i) opaque_[i].order = static_cast<uint32_t>(i);
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    uint32_t ka = a.variant.key(), kb = b.variant.key();
    if (ka != kb) return ka < kb;
    if (a.material != b.material) return a.material < b.material;
    return a.order < b.order;
  });
  // Back to front; equal distances keep the order they were gathered in.
  for (std::size_t i = 0; i < transparent_.size(); ++i) transparent_[i].order = static_cast<uint32_t>(i);
  std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });
}

void DrawList::CollectLights(RenderSystem& rs, const Camera& cam) {
  Lights& L = lights_;
  const RenderSettings& s = rs.settings;
  L.ambient = {s.ambientLight.r, s.ambientLight.g, s.ambientLight.b};
  L.sunColor = Vec3(0);
  L.points = 0;
  bool sun = false;
  Vec3 camPos = cam.transform().position();
  pointScratch_.clear();
  for (Light* l : rs.lights()) {
    Vec3 c = Vec3(l->color.r, l->color.g, l->color.b);
    if (l->type == LightType::Directional) {
      if (!sun) {
        sun = true;
        L.sunDir = math::Normalized(l->transform().forward());
        L.sunColor = c * l->intensity;
      }
    } else if (l->range > 0 && l->intensity > 0) {
      pointScratch_.push_back({math::Distance(camPos, l->transform().position()) - l->range,
                               static_cast<int32_t>(pointScratch_.size()), l});
    }
  }
  // The lights nearest the camera matter most (the car's own lights among them). Ties keep the
  // registration order; std::sort, as std::stable_sort would take a buffer every frame.
  auto nearer = [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; };
  std::sort(pointScratch_.begin(), pointScratch_.end(), nearer);
  for (const auto& [d, order, l] : pointScratch_) {
    if (L.points == kMaxLightCandidates) break;
    L.pointPos[L.points] = Vec4(l->transform().position(), 1.0f / l->range);
    L.pointRange[L.points] = l->range;
    L.pointColor[L.points] = Vec3(l->color.r, l->color.g, l->color.b) * (l->intensity / 8.0f);
    ++L.points;
  }
  L.blobs = 0;
  blobScratch_.clear();
  for (BlobShadow* b : rs.blobShadows())
    blobScratch_.push_back({math::Distance(camPos, b->transform().position()), static_cast<int32_t>(blobScratch_.size()), b});
  std::sort(blobScratch_.begin(), blobScratch_.end(), nearer);
  for (const auto& [d, order, b] : blobScratch_) {
    if (L.blobs == kMaxBlobCandidates) break;
    Vec3 pos = b->transform().position();
    Vec3 f = b->transform().forward();
    Vec2 fxz = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
    float maxDist = std::max(b->maxDistance, 0.01f);
    L.blobPos[L.blobs] = Vec4(pos, 1.0f / maxDist);
    // Ground xz to the ellipse's unit disc: across the blob (its right, scaled by 1 / half
    // width) and along it (forward, by 1 / half length).
    float across = 2.0f / std::max(b->size.x, 0.01f), along = 2.0f / std::max(b->size.y, 0.01f);
    L.blobAxes[L.blobs] = Vec4(fxz.y * across, -fxz.x * across, fxz.x * along, fxz.y * along);
    L.blobParams[L.blobs] = Vec2(std::clamp(b->strength, 0.0f, 1.0f), b->offsetY);
    // Everything the ellipse can darken: within its larger half axis, from maxDistance below
    // the entity to offsetY above it.
    float r = 0.5f * std::max(b->size.x, b->size.y);
    Bounds reach;
    reach.SetMinMax(pos - Vec3(r, maxDist, r), pos + Vec3(r, std::max(b->offsetY, 0.0f), r));
    L.blobReach[L.blobs] = reach;
    ++L.blobs;
  }
}

// The window pixels that the part of `b` in front of the near plane can cover, a pixel wider on
// every side; clipped to the camera's viewport. The box's corners behind the near plane are
// replaced by where its edges cross it, so a box around the camera still gives a tight rect.
DrawList::PixelRect DrawList::PixelsOf(const Bounds& b) const {
  Vec3 lo = b.min(), hi = b.max();
  Vec4 c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = viewProj_ * Vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f);
  float x0 = 2, y0 = 2, x1 = -2, y1 = -2;  // NDC, clamped a little past the screen
  auto add = [&](const Vec4& p) {
    float w = std::max(p.w, 1e-6f);
    float x = std::clamp(p.x / w, -2.0f, 2.0f), y = std::clamp(p.y / w, -2.0f, 2.0f);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  for (int i = 0; i < 8; ++i) {
    float di = c[i].z + c[i].w;  // >= 0 in front of the near plane
    if (di >= 0) add(c[i]);
    for (int bit : {1, 2, 4}) {
      if (i & bit) continue;
      int j = i | bit;
      float dj = c[j].z + c[j].w;
      if ((di >= 0) != (dj >= 0)) add(c[i] + (c[j] - c[i]) * (di / (di - dj)));
    }
  }
  if (x1 < x0 || y1 < y0) return {};
  const PixelRect& v = viewport_;
  float w = static_cast<float>(v.x1 - v.x0), h = static_cast<float>(v.y1 - v.y0);
  PixelRect r{v.x0 + static_cast<int>(std::floor((x0 * 0.5f + 0.5f) * w)) - 1,
              v.y0 + static_cast<int>(std::floor((y0 * 0.5f + 0.5f) * h)) - 1,
              v.x0 + static_cast<int>(std::ceil((x1 * 0.5f + 0.5f) * w)) + 1,
              v.y0 + static_cast<int>(std::ceil((y1 * 0.5f + 0.5f) * h)) + 1};
  return r.Intersect(v);
}

// Whether any of `b` lies beyond the fog's start; nearer draws take the variant without fog.
bool DrawList::NeedsFog(const Bounds& b) const {
  if (!fogOn_) return false;
  Vec3 far = glm::max(glm::abs(camPos_ - b.min()), glm::abs(camPos_ - b.max()));
  return glm::dot(far, far) > fogStart_ * fogStart_;
}

namespace {
Bounds Overlap(const Bounds& a, const Bounds& b) {
  Bounds o;
  o.SetMinMax(glm::max(a.min(), b.min()), glm::min(a.max(), b.max()));
  return o;
}
}  // namespace

void DrawList::ChooseLights(Item& item, const Bounds& b, Shader::Kind kind, bool tex) {
  const Lights& L = lights_;
  item.points = item.blobs = 0;
  item.pieces = 0;
  bool fog = NeedsFog(b);
  if (kind == Shader::Kind::Diffuse || kind == Shader::Kind::DiffuseGlow) {
    // A light or blob counts only where its reach meets the box on screen; a large draw (the
    // ground) is then split so that each part carries just the ones over it.
    PixelRect all = PixelsOf(b);
    PixelRect rects[kMaxPointLights + kMaxBlobs];
    Vec3 lo = b.min(), hi = b.max();
    for (std::size_t i = 0; i < L.points && item.points < kMaxPointLights; ++i) {
      Vec3 c(L.pointPos[i]);
      Vec3 nearest = glm::clamp(c, lo, hi);
      float r = L.pointRange[i];
      if (glm::dot(nearest - c, nearest - c) > r * r) continue;
      PixelRect pr = PixelsOf(Overlap(b, Bounds(c, Vec3(2.0f * r)))).Intersect(all);
      if (pr.empty()) continue;
      rects[item.points] = pr;
      item.point[item.points++] = static_cast<uint8_t>(i);
    }
    for (std::size_t i = 0; i < L.blobs && item.blobs < kMaxBlobs; ++i) {
      const Bounds& r = L.blobReach[i];
      Vec3 d = glm::abs(r.center - b.center), e = r.extents + b.extents;
      if (d.x > e.x || d.y > e.y || d.z > e.z) continue;
      PixelRect br = PixelsOf(Overlap(b, r)).Intersect(all);
      if (br.empty()) continue;
      rects[kMaxPointLights + item.blobs] = br;
      item.blob[item.blobs++] = static_cast<uint8_t>(i);
    }
    if (item.points + item.blobs > 0) Split(item, all, rects, kind, tex, fog);
  }
  // A split draw sorts with its first piece's variant (so no variant is built that none uses).
  item.variant =
      item.pieces ? pieces_[item.firstPiece].variant : Variant::Of(kind, false, item.points, item.blobs, tex, fog);
}

// Cuts the draw's rect along every edge of its lights' and blobs' rects, merges neighbouring
// cells that the same ones cover (first along rows, then down), and keeps the pieces when there
// is more than one. Each pixel still falls in exactly one piece, so blending stays right.
void DrawList::Split(Item& item, const PixelRect& all, const PixelRect* rects, Shader::Kind kind, bool tex,
                      bool fog) {
  // Splitting pays for itself only when the draw covers a good part of the screen.
  constexpr int64_t kMinSplitArea = 128 * 128;
  constexpr std::size_t kMaxPieces = 24;
  if (all.area() < kMinSplitArea) return;
  constexpr int kMaxEdges = 2 + 2 * (kMaxPointLights + kMaxBlobs);
  int xs[kMaxEdges], ys[kMaxEdges];
  int nx = 0, ny = 0;
  auto push = [](int* v, int& n, int x) {
    int k = n++;
    for (; k > 0 && v[k - 1] > x; --k) v[k] = v[k - 1];
    v[k] = x;
  };
  uint8_t used[kMaxPointLights + kMaxBlobs];
  int nUsed = 0;
  push(xs, nx, all.x0);
  push(xs, nx, all.x1);
  push(ys, ny, all.y0);
  push(ys, ny, all.y1);
  for (int k = 0; k < kMaxPointLights + kMaxBlobs; ++k) {
    bool live = k < kMaxPointLights ? k < item.points : k - kMaxPointLights < item.blobs;
    if (!live) continue;
    used[nUsed++] = static_cast<uint8_t>(k);
    push(xs, nx, rects[k].x0);
    push(xs, nx, rects[k].x1);
    push(ys, ny, rects[k].y0);
    push(ys, ny, rects[k].y1);
  }
  nx = static_cast<int>(std::unique(xs, xs + nx) - xs);
  ny = static_cast<int>(std::unique(ys, ys + ny) - ys);
  std::size_t first = pieces_.size();
  // Pieces that reach the top of the row below and may grow into this one.
  uint32_t open[kMaxEdges], next[kMaxEdges];
  int nOpen = 0;
  for (int j = 0; j + 1 < ny; ++j) {
    int nNext = 0;
    for (int i = 0; i + 1 < nx;) {
      PixelRect cell{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      uint8_t mask = 0;
      for (int u = 0; u < nUsed; ++u)
        if (rects[used[u]].Contains(cell)) mask = static_cast<uint8_t>(mask | (1u << used[u]));
      int end = i + 1;
      for (; end + 1 < nx; ++end) {
        PixelRect c2{xs[end], ys[j], xs[end + 1], ys[j + 1]};
        uint8_t m2 = 0;
        for (int u = 0; u < nUsed; ++u)
          if (rects[used[u]].Contains(c2)) m2 = static_cast<uint8_t>(m2 | (1u << used[u]));
        if (m2 != mask) break;
      }
      PixelRect run{xs[i], ys[j], xs[end], ys[j + 1]};
      uint32_t at = UINT32_MAX;
      for (int o = 0; o < nOpen; ++o) {
        Piece& p = pieces_[open[o]];
        if (p.mask == mask && p.rect.x0 == run.x0 && p.rect.x1 == run.x1) {
          p.rect.y1 = run.y1;
          at = open[o];
          break;
        }
      }
      if (at == UINT32_MAX) {
        at = static_cast<uint32_t>(pieces_.size());
        pieces_.push_back({run, mask, Variant{}});
      }
      next[nNext++] = at;
      i = end;
    }
    std::copy_n(next, nNext, open);
    nOpen = nNext;
  }
  std::size_t count = pieces_.size() - first;
  if (count < 2 || count > kMaxPieces) {
    pieces_.resize(first);
    return;
  }
  for (std::size_t k = first; k < pieces_.size(); ++k) {
    Piece& p = pieces_[k];
    int points = std::popcount(static_cast<unsigned>(p.mask & ((1u << kMaxPointLights) - 1)));
    int blobs = std::popcount(static_cast<unsigned>(p.mask >> kMaxPointLights));
    p.variant = Variant::Of(kind, false, points, blobs, tex, fog);
  }
  item.firstPiece = static_cast<uint32_t>(first);
  item.pieces = static_cast<uint32_t>(count);
}

}  // namespace gw
