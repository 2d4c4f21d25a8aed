/*
 * Holds a mesh's vertex data and triangle list and builds the stock shapes. The setters copy their
 * input and call Touch; setting vertices also refreshes the bounds, and triangles are checked
 * against the vertices already held, so vertices go in first. The shape functions collect corners
 * in a Builder, which turns each triangle towards its normals, and Finish passes the result
 * through the same setters. Round shapes come from Revolve, which sweeps a list of rings about the
 * y axis.
 */
#include "platform/geometry/Mesh.h"

#include <cmath>

#include "platform/core/Log.h"

namespace gw {

void Mesh::SetVertices(const std::vector<Vec3>& v) {
  vertices_.assign(v.begin(), v.end());
  RecalculateBounds();
  Touch();
}
void Mesh::SetNormals(const std::vector<Vec3>& n) {
  normals_.assign(n.begin(), n.end());
  Touch();
}
void Mesh::SetUVs(const std::vector<Vec2>& uv) {
  uv_.assign(uv.begin(), uv.end());
  Touch();
}
void Mesh::SetColors(const std::vector<Color>& c) {
  colors_.assign(c.begin(), c.end());
  Touch();
}

// All or nothing: both checks come before the assignment, so a refused list leaves the old
// triangles in place. With 4 vertices the valid indices are 0 to 3, and a 4 is refused.
bool Mesh::SetTriangles(const std::vector<uint32_t>& t) {
  if (t.size() % 3 != 0) {
    Log::Error("Mesh \"" + name + "\": triangle list length " + std::to_string(t.size()) + " is not a multiple of 3");
    return false;
  }
  for (uint32_t i : t)
    if (i >= vertices_.size()) {
      Log::Error("Mesh \"" + name + "\": triangle index " + std::to_string(i) + " out of range (" +
                 std::to_string(vertices_.size()) + " vertices)");
      return false;
    }
  triangles_.assign(t.begin(), t.end());
  Touch();
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = Bounds();
  Touch();
}

void Mesh::RecalculateBounds() {
  // The scan below starts from the first vertex, so an empty mesh gets a zero box at the origin
  // instead.
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vec3 lo = vertices_[0], hi = vertices_[0];
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  // Each vertex sums the cross products of its triangles before normalising. A cross product is
  // twice the triangle's area long, so large faces weigh more. Vertices shared between faces come
  // out smooth; a hard edge needs separate vertices.
  normals_.assign(vertices_.size(), Vec3(0));
  // Written as i + 2 < size because size() - 2 would wrap round on an empty list.
  for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // Front faces wind clockwise seen from the front in our left-handed world, which makes the
    // plain cross product point out of the face.
    Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (Vec3& n : normals_) n = math::Normalized(n);
  Touch();
}

// The members are copied directly, not through the setters, so the bounds come along as they stand
// and the triangles are not checked again.
std::shared_ptr<Mesh> Mesh::Clone() const {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->vertices_ = vertices_;
  m->normals_ = normals_;
  m->uv_ = uv_;
  m->colors_ = colors_;
  m->triangles_ = triangles_;
  m->bounds_ = bounds_;
  return m;
}

// ---- procedural shapes -------------------------------------------------------------------

namespace {

using math::kPi;

// v, n and uv grow together through Add, so one index addresses all three, and t holds such
// indices.
struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> t;

  uint32_t Add(Vec3 p, Vec3 normal, Vec2 tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Adds a triangle facing its vertices' normals (swapping two corners if needed), so every
  // shape gets the same winding without hand-checking each loop.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
    // A zero product, as from a triangle without area, keeps the given order.
    if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    t.push_back(a);
    t.push_back(b);
    t.push_back(c);
  }
  // Four corners in order round the face: (a, b, c) and (a, c, d).
  void QuadFace(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Vec2 ua = {0, 0}, Vec2 ub = {0, 1},
                Vec2 uc = {1, 1}, Vec2 ud = {1, 0}) {
    // Each face gets four corners of its own, so neighbouring faces keep their own normals and the
    // edge between them stays sharp.
    uint32_t i0 = Add(a, normal, ua), i1 = Add(b, normal, ub), i2 = Add(c, normal, uc), i3 = Add(d, normal, ud);
    Tri(i0, i1, i2);
    Tri(i0, i2, i3);
  }
  std::shared_ptr<Mesh> Finish(const char* meshName) {
    auto m = std::make_shared<Mesh>();
    m->name = meshName;
    // Must come before SetTriangles, which would refuse every index while the mesh has no
    // vertices.
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(uv);
    m->SetTriangles(t);
    return m;
  }
};

// A surface of revolution about y: `profile` gives (radius, y, normal) per ring from top to
// bottom; rings get slices+1 vertices so the texture seam has its own column.
struct Ring {
  float radius;
  float y;
  Vec2 normal;  // (outward, up)
};

// Needs at least two rings, since the texture's v coordinate divides by rings.size() - 1. The last
// column repeats the first one's position, but with u = 1 instead of 0.
void Revolve(Builder& b, const std::vector<Ring>& rings, int slices) {
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (int s = 0; s <= slices; ++s) {
      float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
      Vec3 dir(std::sin(a), 0, std::cos(a));
      Vec3 p = dir * rings[r].radius + Vec3(0, rings[r].y, 0);
      Vec3 nrm = math::Normalized(dir * rings[r].normal.x + Vec3(0, rings[r].normal.y, 0));
      b.Add(p, nrm, {static_cast<float>(s) / static_cast<float>(slices),
                     1.0f - static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
    }
  }
  uint32_t row = static_cast<uint32_t>(slices + 1);
  for (uint32_t r = 0; r + 1 < rings.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
      // c lies directly below a on the next ring. With 4 slices a row has 5 vertices, so ring 1,
      // slice 2 gives a = first + 7 and c = first + 12.
      uint32_t a = first + r * row + s, c = a + row;
      // Degenerate triangles at the poles are skipped.
      if (rings[r].radius > 1e-6f) b.Tri(a, a + 1, c + 1);
      // At a top pole a and a + 1 coincide, so only this triangle is kept; at a bottom pole only
      // the other one is. The radius is compared with a small tolerance because the sine of pi in
      // floats is not exactly zero.
      if (rings[r + 1].radius > 1e-6f) b.Tri(a, c + 1, c);
    }
}

// Adds its own rim instead of reusing the wall's vertices, because the cap's normals point along y
// and the wall's point outward.
void Cap(Builder& b, float radius, float y, bool up, int slices) {
  Vec3 nrm(0, up ? 1.0f : -1.0f, 0);
  uint32_t centre = b.Add({0, y, 0}, nrm, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= slices; ++s) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
    b.Add({std::sin(a) * radius, y, std::cos(a) * radius}, nrm, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) b.Tri(centre, first + s, first + s + 1);
}

}  // namespace

// Six faces of four corners make 24 vertices and 12 triangles; each corner of the box appears
// three times, once per face normal.
std::shared_ptr<Mesh> Mesh::Box(Vec3 size) {
  Builder b;
  Vec3 h = size * 0.5f;
  // +x, -x, +y, -y, +z, -z; corners listed round each face.
  b.QuadFace({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, {1, 0, 0});
  b.QuadFace({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, {-1, 0, 0});
  b.QuadFace({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {0, 1, 0});
  b.QuadFace({-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {0, -1, 0});
  b.QuadFace({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, {0, 0, 1});
  b.QuadFace({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, {0, 0, -1});
  return b.Finish("Box");
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int sides) {
  sides = std::max(sides, 3);
  Builder b;
  float h = height * 0.5f;
  // Both rings carry a purely outward normal, so the wall is shaded as straight from top to
  // bottom.
  Revolve(b, {{radius, h, {1, 0}}, {radius, -h, {1, 0}}}, sides);
  Cap(b, radius, h, true, sides);
  Cap(b, radius, -h, false, sides);
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
  slices = std::max(slices, 3);
  // Two stacks give radii 0, radius and 0. With one there would be only the two poles and no
  // surface between them.
  stacks = std::max(stacks, 2);
  std::vector<Ring> rings;
  for (int i = 0; i <= stacks; ++i) {
    float phi = kPi * static_cast<float>(i) / static_cast<float>(stacks);  // 0 at the top
    rings.push_back({radius * std::sin(phi), radius * std::cos(phi), {std::sin(phi), std::cos(phi)}});
  }
  Builder b;
  Revolve(b, rings, slices);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int slices, int capStacks) {
  slices = std::max(slices, 3);
  capStacks = std::max(capStacks, 1);
  // `height` includes the caps: radius 0.5 and height 2 give half = 0.5, with the top at 0.5 + 0.5
  // = 1. A height below twice the radius gives 0, which leaves a sphere.
  float half = std::max(height * 0.5f - radius, 0.0f);  // half length of the straight part
  std::vector<Ring> rings;
  for (int i = 0; i <= capStacks; ++i) {
    float phi = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capStacks);
    rings.push_back({radius * std::sin(phi), half + radius * std::cos(phi), {std::sin(phi), std::cos(phi)}});
  }
  // Starts at the equator again, this time at -half, so Revolve joins the two equator rings into
  // the straight wall.
  for (int i = 0; i <= capStacks; ++i) {
    float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capStacks);
    rings.push_back({radius * std::sin(phi), -half + radius * std::cos(phi), {std::sin(phi), std::cos(phi)}});
  }
  Builder b;
  Revolve(b, rings, slices);
  return b.Finish("Capsule");
}

// Lies at y = 0, centred on the origin, with size.y running along z. Two cells a side make 9
// vertices and 8 triangles.
std::shared_ptr<Mesh> Mesh::Plane(Vec2 size, int cells, float uvRepeat) {
  cells = std::max(cells, 1);
  Builder b;
  int row = cells + 1;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(cells);
      float fz = static_cast<float>(z) / static_cast<float>(cells);
      b.Add({(fx - 0.5f) * size.x, 0, (fz - 0.5f) * size.y}, {0, 1, 0}, {fx * uvRepeat, fz * uvRepeat});
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // The vertex at i + r is the neighbour one row further along z.
      auto i = static_cast<uint32_t>(z * row + x);
      auto r = static_cast<uint32_t>(row);
      b.Tri(i, i + r, i + r + 1);
      b.Tri(i, i + r + 1, i + 1);
    }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> Mesh::Quad(Vec2 size) {
  Builder b;
  Vec2 h = size * 0.5f;
  Vec3 n(0, 0, -1);
  uint32_t bl = b.Add({-h.x, -h.y, 0}, n, {0, 0});
  uint32_t tl = b.Add({-h.x, h.y, 0}, n, {0, 1});
  uint32_t br = b.Add({h.x, -h.y, 0}, n, {1, 0});
  uint32_t tr = b.Add({h.x, h.y, 0}, n, {1, 1});
  // The edges run up and right, and (0, 1, 0) x (1, 0, 0) = (0, 0, -1) agrees with n, so Tri keeps
  // this order.
  b.Tri(bl, tl, br);
  b.Tri(br, tl, tr);
  return b.Finish("Quad");
}

// Rises towards +z and stands on y = 0, unlike Box, which is centred on the origin in y too.
std::shared_ptr<Mesh> Mesh::Ramp(Vec3 size) {
  Builder b;
  Vec3 h = size * 0.5f;
  float y0 = 0, y1 = size.y;
  // Perpendicular to the rise (0, size.y, size.z). A height of 3 over a depth of 4 gives (0, 0.8,
  // -0.6), up and towards the low end.
  Vec3 slope = math::Normalized(Vec3(0, size.z, -size.y));
  // Bottom, back wall (+z), slope.
  b.QuadFace({-h.x, y0, -h.z}, {-h.x, y0, h.z}, {h.x, y0, h.z}, {h.x, y0, -h.z}, {0, -1, 0});
  b.QuadFace({-h.x, y0, h.z}, {-h.x, y1, h.z}, {h.x, y1, h.z}, {h.x, y0, h.z}, {0, 0, 1});
  b.QuadFace({-h.x, y0, -h.z}, {-h.x, y1, h.z}, {h.x, y1, h.z}, {h.x, y0, -h.z}, slope, {0, 0}, {0, 1}, {1, 1},
             {1, 0});
  // Two side triangles.
  for (float sx : {-1.0f, 1.0f}) {
    Vec3 n(sx, 0, 0);
    uint32_t a = b.Add({sx * h.x, y0, -h.z}, n, {0, 0});
    uint32_t c = b.Add({sx * h.x, y0, h.z}, n, {1, 0});
    uint32_t d = b.Add({sx * h.x, y1, h.z}, n, {1, 1});
    // The same order serves both sides, because Tri swaps two corners on the +x one.
    b.Tri(a, c, d);
  }
  return b.Finish("Ramp");
}

}  // namespace gw
