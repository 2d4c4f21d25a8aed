/*
 * Bakes triangles into a tiled navigation mesh and packs the result for a cache. NavGeometry
 * gathers the triangles, BakeNavMesh checks them and runs BuildTile for each square of a grid, and
 * the tiles end up as byte blobs in NavMeshData. CreateDetourMesh copies those blobs into a live
 * Detour mesh, whether they come from a bake or from DeserializeNavMesh. HashNavInput gives the
 * key that ties a cache to its geometry and settings; the same hash must be given when writing and
 * when reading.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace gw {

namespace {

// Bump whenever the bake pipeline or its defaults change, so old caches are not reused.
constexpr uint32_t kBakeVersion = 1;
constexpr uint32_t kCacheMagic = 0x564e5747;  // "GWNV"
// Six is the most vertices Detour allows in a polygon.
constexpr int kVertsPerPoly = 6;

// Keeps Recast's error messages, joined with "; ", so that a failed bake can say why; warnings and
// progress are dropped.
class BakeContext final : public rcContext {
 public:
  BakeContext() : rcContext(true) {}
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<std::size_t>(std::max(0, len)));
  }
};

// These deleters hand each Recast object back to its own free function, so the early returns in
// BuildTile leak nothing.
struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Smallest power of two not below v: 5 gives 8, and 1 or less gives 1.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up: 8 gives 3, and so would 5.
int Log2(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

// A running 64-bit hash in the style of FNV-1a: xor a byte in, then multiply, letting the product
// wrap. The order of calls matters. Changing either constant changes the cache keys and the
// checksums.
class Hasher {
 public:
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  // Hashes the raw bytes of v, so T must have no padding, whose content is not defined.
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof(T));
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

uint64_t HashBytes(const uint8_t* data, std::size_t n) {
  Hasher h;
  h.Bytes(data, n);
  return h.value();
}

// The per-tile Recast pipeline. Returns false with ctx.errors set on a hard failure; an empty
// `out` means the tile has no walkable surface.
bool BuildTile(BakeContext& ctx, const rcConfig& base, const NavGeometry& geo, const std::vector<unsigned char>& areas,
               const std::vector<float>& triBounds, int tx, int ty, const float* tileMin, const float* tileMax,
               const NavBuildSettings& s, std::vector<int>& triScratch, std::vector<unsigned char>& areaScratch,
               std::vector<uint8_t>& out, int& polys) {
  rcConfig cfg = base;
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  // The tile is built with a margin of its neighbours' geometry, so that erosion and regions come
  // out right at its edges. With the default settings the border is 5 cells, or 1.5 m. Height is
  // left alone, as tiles split the level in x and z.
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  // Triangles whose footprint touches this tile (with its border).
  triScratch.clear();
  areaScratch.clear();
  const int nt = geo.triangleCount();
  for (int i = 0; i < nt; ++i) {
    const float* b = &triBounds[static_cast<std::size_t>(i) * 4];
    // Boxes that just touch are kept, so a triangle on a tile edge goes to both sides.
    if (b[0] > cfg.bmax[0] || b[2] < cfg.bmin[0] || b[1] > cfg.bmax[2] || b[3] < cfg.bmin[2]) continue;
    // Steep (unwalkable) faces are rasterised too: they are the obstacles.
    for (int k = 0; k < 3; ++k) triScratch.push_back(geo.tris[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)]);
    areaScratch.push_back(areas[static_cast<std::size_t>(i)]);
  }
  out.clear();
  polys = 0;
  // Nothing here is a normal result, not a failure: out is empty and polys is 0.
  if (triScratch.empty()) return true;

  std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return false;
  if (!rcRasterizeTriangles(&ctx, geo.verts.data(), geo.vertexCount(), triScratch.data(), areaScratch.data(),
                            static_cast<int>(areaScratch.size()), *solid, cfg.walkableClimb))
    return false;
  // The order matters: this pass can make low steps walkable, and the two after it take ledges and
  // low ceilings away again. Run last, it could bring back spans they had ruled out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
  // The compact form replaces the heightfield from here on, so its memory is given back early.
  solid.reset();
  // Erosion comes before regions, so that the mesh edge stays an agent radius from walls; the
  // distance field is what rcBuildRegions grows its regions from.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
  if (!rcBuildDistanceField(&ctx, *chf)) return false;
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

  std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
  if (cset->nconts == 0) return true;

  std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return false;
  if (pmesh->npolys == 0) return true;
  // Detour indexes a tile's vertices with 16 bits. Checked here so that the error names the
  // setting to change.
  if (pmesh->nverts >= 0xffff) {
    ctx.errors = "a tile has too many vertices; lower tileSize";
    return false;
  }

  // Area a answers to mask bit 1 << (a - 1); area 0 never appears in a finished mesh.
  std::vector<unsigned short> flags(static_cast<std::size_t>(pmesh->npolys));
  for (int i = 0; i < pmesh->npolys; ++i) {
    int a = pmesh->areas[i];
    // Area 1 gives flag 1 and area 3 gives flag 4. The flags have 16 bits, so an area above 16
    // gets 0.
    flags[static_cast<std::size_t>(i)] = (a >= 1 && a <= 16) ? static_cast<unsigned short>(1u << (a - 1)) : 0;
  }

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof(p));
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = flags.data();
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // These three are in metres, while the walkable values in cfg are in cells.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = tx;
  p.tileY = ty;
  p.tileLayer = 0;
  // Recast has taken the border off these bounds again, so they are not those in cfg.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    ctx.errors = "Detour could not build the tile data";
    return false;
  }
  // The blob comes from Detour's allocator: copy it, then give it back with dtFree.
  out.assign(data, data + size);
  dtFree(data);
  polys = pmesh->npolys;
  return true;
}

}  // namespace

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  // Taken before the vertices are added, so it is the index of the first new one.
  int base = vertexCount();
  for (Vec3 v : {a, b, c}) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  tris.push_back(base);
  tris.push_back(base + 1);
  tris.push_back(base + 2);
}

void NavGeometry::AddBox(const Mat4& world) {
  int base = vertexCount();
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary 101)
    // is at +x, -y, +z. The faces below rely on this numbering.
    Vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
    Vec4 w = world * local;
    verts.push_back(w.x);
    verts.push_back(w.y);
    verts.push_back(w.z);
  }
  // Faces wound counter-clockwise seen from outside with +Y up (Recast reads the normal's y
  // for the slope, so the top face must face up).
  static const int kFaces[6][4] = {
      {2, 6, 7, 3},  // +y
      {0, 1, 5, 4},  // -y
      {1, 3, 7, 5},  // +x
      {0, 4, 6, 2},  // -x
      {4, 5, 7, 6},  // +z
      {0, 2, 3, 1},  // -z
  };
  // A mirrored transform (negative scale) flips every face; undo that so tops stay tops.
  bool mirrored = glm::determinant(Mat4(world)) < 0.0f;
  for (const auto& f : kFaces) {
    int q[4] = {f[0], f[1], f[2], f[3]};
    // Swapping the second and fourth corner reverses the winding: 2, 6, 7, 3 becomes 2, 3, 7, 6.
    if (mirrored) std::swap(q[1], q[3]);
    for (int t : {q[0], q[1], q[2], q[0], q[2], q[3]}) tris.push_back(base + t);
  }
}

void NavGeometry::Append(const NavGeometry& other) {
  const int base = vertexCount();
  verts.insert(verts.end(), other.verts.begin(), other.verts.end());
  // The other geometry's indices count from its own first vertex: after 8 vertices already here,
  // its index 2 becomes 10.
  for (int i : other.tris) tris.push_back(base + i);
}

uint64_t HashNavInput(const NavGeometry& g, const NavBuildSettings& s) {
  Hasher h;
  h.Value(kBakeVersion);
  // The counts go in ahead of the data, so that the place where vertices end and indices begin is
  // part of the hash.
  h.Value(g.verts.size());
  h.Bytes(g.verts.data(), g.verts.size() * sizeof(float));
  h.Value(g.tris.size());
  h.Bytes(g.tris.data(), g.tris.size() * sizeof(int));
  // Each build setting is listed here. One added to NavBuildSettings must be added to this list
  // too, or changing it would still match an old cache.
  const float settings[] = {s.cellSize,        s.cellHeight,         s.agentRadius,     s.agentHeight,
                            s.agentMaxClimb,   s.agentMaxSlope,      static_cast<float>(s.tileSize),
                            s.regionMinSize,   s.regionMergeSize,    s.edgeMaxLength,   s.edgeMaxError,
                            s.detailSampleDist, s.detailSampleMaxError};
  h.Bytes(settings, sizeof(settings));
  return h.value();
}

// Checks the input, derives one Recast configuration for the whole level, then builds the tiles
// row by row. A failure at any tile drops the whole bake: error is set, data is emptied and ok is
// not set to true.
NavBakeResult BakeNavMesh(const NavGeometry& geo, const NavBuildSettings& s) {
  NavBakeResult r;
  if (geo.empty()) {
    r.error = "no static walkable geometry";
    return r;
  }
  // The negated comparisons also turn down NaN, which a plain "less than" would let through.
  if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f) || s.tileSize < 16 || !(s.agentHeight > 0) ||
      s.agentRadius < 0 || s.agentMaxClimb < 0) {
    r.error = "invalid navigation build settings";
    return r;
  }
  // Recast and the footprint pass below index the vertices without checking, so a bad index must
  // be stopped here.
  for (int i : geo.tris)
    if (i < 0 || i >= geo.vertexCount()) {
      r.error = "triangle index out of range";
      return r;
    }
  // One NaN or infinity would spoil the bounds, and with them the grid size and each tile's
  // position.
  for (float v : geo.verts)
    if (!std::isfinite(v)) {
      r.error = "geometry has a non-finite coordinate";
      return r;
    }

  float bmin[3], bmax[3];
  rcCalcBounds(geo.verts.data(), geo.vertexCount(), bmin, bmax);
  int gridW = 0, gridH = 0;
  rcCalcGridSize(bmin, bmax, s.cellSize, &gridW, &gridH);
  const int ts = s.tileSize;
  // Division rounded up: 300 cells in tiles of 128 give (300 + 127) / 128 = 3 tiles, the last one
  // partly empty.
  const int tilesX = (gridW + ts - 1) / ts;
  const int tilesY = (gridH + ts - 1) / ts;
  // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, which leaves 10 to tell
  // reused tiles apart. A grid of 3 by 2 is 6 tiles, rounded up to 8, so 3 bits for tiles and 19
  // for polygons. At the limit of 14 tile bits, 8 remain: 256 polygons per tile.
  const int tileBits = Log2(NextPow2(std::max(1, tilesX * tilesY)));
  if (tileBits > 14) {
    r.error = "level too large for the tile size (" + std::to_string(tilesX * tilesY) + " tiles)";
    return r;
  }
  const float tcs = static_cast<float>(ts) * s.cellSize;

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Metres become whole cells, rounded to the strict side: height and radius up, climb down. By
  // default a height of 2 is 10 cells, a climb of 0.45 is 2 cells (0.4 m) and a radius of 0.4 is 2
  // cells (0.6 m).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings are side lengths and Recast wants areas: 8 becomes 64 cells and 20 becomes 400.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.tileSize = ts;
  // The border must cover the cells lost to erosion, plus a few to spare. With a radius of 2 cells
  // it is 5, so a tile of 128 is built on a grid 138 wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  // Below 0.9 cells the inner height samples are switched off; the default of 6 cells is 1.8 m.
  cfg.detailSampleDist = s.detailSampleDist < 0.9f ? 0.0f : cfg.cs * s.detailSampleDist;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  BakeContext ctx;
  const int nt = geo.triangleCount();
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.verts.data(), geo.vertexCount(), geo.tris.data(), nt,
                          areas.data());
  // Recast marks walkable faces with its own area number; ours is 1, which is what makes mask bit
  // 1 find them.
  for (auto& a : areas)
    if (a != RC_NULL_AREA) a = static_cast<unsigned char>(NavMesh::kWalkableArea);

  // Footprints are worked out once, so that each tile can pass over far triangles with four
  // comparisons.
  std::vector<float> triBounds(static_cast<std::size_t>(nt) * 4);  // min x, min z, max x, max z
  for (int i = 0; i < nt; ++i) {
    float* b = &triBounds[static_cast<std::size_t>(i) * 4];
    b[0] = b[1] = 1e30f;
    b[2] = b[3] = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &geo.verts[static_cast<std::size_t>(geo.tris[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)]) * 3];
      b[0] = std::min(b[0], v[0]);
      b[1] = std::min(b[1], v[2]);
      b[2] = std::max(b[2], v[0]);
      b[3] = std::max(b[3], v[2]);
    }
  }

  NavMeshData& d = r.data;
  rcVcopy(d.origin, bmin);
  d.tileWidth = tcs;
  d.tileHeight = tcs;
  d.maxTiles = 1 << tileBits;
  d.maxPolys = 1 << (22 - tileBits);
  d.walkableHeight = s.agentHeight;
  d.walkableRadius = s.agentRadius;
  d.walkableClimb = s.agentMaxClimb;

  // Kept outside the loops so that tiles reuse the memory; BuildTile clears all three.
  std::vector<int> triScratch;
  std::vector<unsigned char> areaScratch;
  std::vector<uint8_t> tile;
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      float tmin[3] = {bmin[0] + static_cast<float>(tx) * tcs, bmin[1], bmin[2] + static_cast<float>(ty) * tcs};
      // Every tile spans the full height of the level, so there is one tile per grid square and
      // its layer is 0.
      float tmax[3] = {bmin[0] + static_cast<float>(tx + 1) * tcs, bmax[1], bmin[2] + static_cast<float>(ty + 1) * tcs};
      int polys = 0;
      if (!BuildTile(ctx, cfg, geo, areas, triBounds, tx, ty, tmin, tmax, s, triScratch, areaScratch, tile, polys)) {
        // A failed allocation may log nothing, hence the general message.
        r.error = ctx.errors.empty() ? "Recast failed" : ctx.errors;
        r.data = {};
        return r;
      }
      // A polygon number past this limit would not fit into its share of the reference.
      if (polys > d.maxPolys) {
        r.error = "a tile has more polygons than the mesh can address; lower tileSize";
        r.data = {};
        return r;
      }
      // Squares without walkable surface are left out. The rest need no position beside them, as
      // each blob carries its tile x and y in its header.
      if (!tile.empty()) {
        d.tiles.push_back(tile);
        d.polyCount += polys;
      }
    }
  }
  if (d.tiles.empty()) {
    r.error = "no walkable surface in the static geometry";
    r.data = {};
    return r;
  }
  r.ok = true;
  return r;
}

// Builds a mesh that the caller owns and must free with dtFreeNavMesh, or returns null when there
// are no tiles or any step fails. The data is copied, so it can be dropped or used again
// afterwards.
dtNavMesh* CreateDetourMesh(const NavMeshData& data) {
  if (data.tiles.empty()) return nullptr;
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) return nullptr;
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  rcVcopy(params.orig, data.origin);
  params.tileWidth = data.tileWidth;
  params.tileHeight = data.tileHeight;
  params.maxTiles = data.maxTiles;
  params.maxPolys = data.maxPolys;
  if (dtStatusFailed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return nullptr;
  }
  for (const auto& t : data.tiles) {
    // DT_TILE_FREE_DATA makes the mesh free this block itself, so it must come from dtAlloc and
    // not from a vector.
    auto* copy = static_cast<unsigned char*>(dtAlloc(t.size(), DT_ALLOC_PERM));
    if (!copy) {
      dtFreeNavMesh(mesh);
      return nullptr;
    }
    std::memcpy(copy, t.data(), t.size());
    if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      // A tile that was refused still belongs to us; those added before it go with the mesh.
      dtFree(copy);
      dtFreeNavMesh(mesh);
      return nullptr;
    }
  }
  return mesh;
}

// ---- cache files ---------------------------------------------------------------------------

namespace {
// Appends values as their raw bytes in memory order, so a cache suits machines with the same byte
// order.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  template <class T>
  void Put(const T& v) {
    // Grow, then copy: GCC 12 at -O3 reads an insert of a pointer range as an overflow here.
    std::size_t at = out_.size();
    out_.resize(at + sizeof(T));
    std::memcpy(out_.data() + at, &v, sizeof(T));
  }
  void Bytes(const std::vector<uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }

 private:
  std::vector<uint8_t>& out_;
};

// Reads back what Writer wrote. A read past the end returns false and leaves the position where it
// was.
class Reader {
 public:
  Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  template <class T>
  bool Get(T& v) {
    // pos_ does not pass n_, so the subtraction can't wrap, whereas pos_ + n could with a huge
    // length from the file.
    if (n_ - pos_ < sizeof(T)) return false;
    std::memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool Bytes(std::vector<uint8_t>& out, std::size_t n) {
    if (n_ - pos_ < n) return false;
    out.assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return true;
  }
  bool done() const { return pos_ == n_; }

 private:
  const uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 8;  // magic, version, hash, payload checksum
}  // namespace

// The field order here and in DeserializeNavMesh must match exactly; when it changes, raise
// kBakeVersion so that older files are turned down.
std::vector<uint8_t> SerializeNavMesh(const NavMeshData& d, uint64_t hash) {
  // Built apart from the header, which needs the checksum of the finished payload.
  std::vector<uint8_t> payload;
  Writer w(payload);
  for (float f : d.origin) w.Put(f);
  w.Put(d.tileWidth);
  w.Put(d.tileHeight);
  w.Put(static_cast<int32_t>(d.maxTiles));
  w.Put(static_cast<int32_t>(d.maxPolys));
  w.Put(d.walkableHeight);
  w.Put(d.walkableRadius);
  w.Put(d.walkableClimb);
  w.Put(static_cast<int32_t>(d.polyCount));
  w.Put(static_cast<uint32_t>(d.tiles.size()));
  for (const auto& t : d.tiles) {
    w.Put(static_cast<uint32_t>(t.size()));
    w.Bytes(t);
  }
  std::vector<uint8_t> out;
  out.reserve(kHeaderBytes + payload.size());
  Writer h(out);
  h.Put(kCacheMagic);
  h.Put(kBakeVersion);
  h.Put(hash);
  h.Put(HashBytes(payload.data(), payload.size()));
  h.Bytes(payload);
  return out;
}

// Reads into a local NavMeshData and moves it to out at the very end, so on false the caller's
// data is unchanged.
bool DeserializeNavMesh(const std::vector<uint8_t>& bytes, uint64_t hash, NavMeshData& out) {
  Reader h(bytes.data(), bytes.size());
  uint32_t magic = 0, version = 0;
  uint64_t fileHash = 0, checksum = 0;
  // A file shorter than the header stops here, which keeps the size subtraction below from
  // wrapping.
  if (!h.Get(magic) || !h.Get(version) || !h.Get(fileHash) || !h.Get(checksum)) return false;
  if (magic != kCacheMagic || version != kBakeVersion || fileHash != hash) return false;
  const uint8_t* payload = bytes.data() + kHeaderBytes;
  const std::size_t size = bytes.size() - kHeaderBytes;
  // The tiles are trusted by Detour as they are: a damaged file must never reach it.
  if (HashBytes(payload, size) != checksum) return false;
  Reader r(payload, size);
  NavMeshData d;
  int32_t maxTiles = 0, maxPolys = 0, polyCount = 0;
  uint32_t tiles = 0;
  for (float& f : d.origin)
    if (!r.Get(f)) return false;
  if (!r.Get(d.tileWidth) || !r.Get(d.tileHeight) || !r.Get(maxTiles) || !r.Get(maxPolys) ||
      !r.Get(d.walkableHeight) || !r.Get(d.walkableRadius) || !r.Get(d.walkableClimb) || !r.Get(polyCount) ||
      !r.Get(tiles))
    return false;
  // The tile count is checked against maxTiles before it is used to size the list.
  if (maxTiles <= 0 || maxPolys <= 0 || tiles == 0 || tiles > static_cast<uint32_t>(maxTiles)) return false;
  d.maxTiles = maxTiles;
  d.maxPolys = maxPolys;
  d.polyCount = polyCount;
  d.tiles.resize(tiles);
  for (auto& t : d.tiles) {
    uint32_t n = 0;
    // A tile must at least hold the header that is read from it next.
    if (!r.Get(n) || n < sizeof(dtMeshHeader) || !r.Bytes(t, n)) return false;
    dtMeshHeader header;
    std::memcpy(&header, t.data(), sizeof(header));
    // Another Detour version lays out its tiles differently, so such a cache is refused and has to
    // be baked again.
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) return false;
  }
  // Bytes left over mean the counts and the content disagree.
  if (!r.done()) return false;
  out = std::move(d);
  return true;
}

}  // namespace gw
