// The OpenGL 3.3 core backend, through libepoxy, drawing into a window's context what the draw
// list of each camera and the UI's draw list give it.
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/DataNode.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Font.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Texture.h"
#include "platform/render/UiDrawList.h"
#include "platform/window/Window.h"

namespace gw {

namespace {

constexpr int kMaxPointLights = DrawList::kMaxPointLights;
constexpr int kMaxBlobs = DrawList::kMaxBlobs;
using DrawItem = DrawList::Item;
using DrawPiece = DrawList::Piece;
using Variant = DrawList::Variant;

// Mesh vertex as uploaded: 36 bytes.
struct GpuVertex {
  // Offsets are 0, 12, 24 and 32 bytes with no padding. SetupMeshAttribs describes this layout to
  // GL for both uploaded meshes and the billboard stream, so a change here has to be matched
  // there.
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
using UiVertex = UiDrawList::Vertex;
// One mesh particle as the instance buffer holds it, 80 bytes: the column-major matrix fills
// attributes 4 to 7 and the colour attribute 8, each advancing once per instance.
struct Instance {
  float model[16];
  float color[4];
};

// ---- GL helpers --------------------------------------------------------------------------

GLuint Compile(GLenum type, const std::string& src, std::string& log) {
  // Returns 0 with the driver's message in log when compilation fails, having deleted the shader;
  // log is left untouched on success.
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof(buf), nullptr, buf);
    log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, const std::string& defines, std::string& log) {
  // GLSL wants #version ahead of everything but comments and blank space, so the defines follow it
  // and the shader source comes last.
  std::string head = "#version 330 core\n" + defines;
  GLuint v = Compile(GL_VERTEX_SHADER, head + vs, log);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, head + fs, log);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // While attached, a shader deleted here is merely flagged; GL frees it together with the
  // program, or at once if the program is deleted below.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof(buf), nullptr, buf);
    log = buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// A world shader variant and its uniform locations.
struct WorldProgram {
  GLuint id = 0;
  bool lit = false, glow = false, textured = false, fogged = false;
  int points = 0, blobs = 0;
  // Starts at 0, and DrawCamera raises cameraPass_ to 1 before the first draw, so a new program
  // cannot pass for one already filled. Mutable because Program hands programs out as const.
  mutable uint64_t stamp = 0;  // the camera pass whose frame uniforms it holds
  // Set by Build. A uniform the variant does not use has location -1, which the glUniform calls
  // ignore without an error.
  GLint model, normalMat, viewProj, uv, tex, color, camPos, fogColor, fog;
  GLint ambient, sunDir, sunColor, pointPos, pointColor;
  GLint blobPos, blobAxes, blobParams, glowColor, time;

  // Turns the flags and light counts into defines, so one source yields every variant, then looks
  // up the uniforms. The counts become NPOINT and NBLOB, and points and blobs keep them because
  // SetDrawLights uploads exactly that many elements. On failure id stays 0.
  bool Build(bool isLit, bool isGlow, bool additive, bool instanced, bool isTex, bool isFog, int nPoints, int nBlobs,
             std::string& log) {
    std::string defines;
    if (isLit) defines += "#define LIT\n";
    if (isGlow) defines += "#define GLOW\n";
    if (additive) defines += "#define ADDITIVE\n";
    if (instanced) defines += "#define INSTANCED\n";
    if (isTex) defines += "#define TEX\n";
    if (isFog) defines += "#define FOG\n";

    defines += "#define NPOINT " + std::to_string(nPoints) + "\n#define NBLOB " + std::to_string(nBlobs) + "\n";
    defines += glsl::kWorldCommon;
    id = Link(glsl::kWorldVertex, glsl::kWorldFragment, defines, log);
    if (!id) return false;
    lit = isLit;
    glow = isGlow;
    textured = isTex;
    fogged = isFog;
    points = nPoints;
    blobs = nBlobs;
    auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
    model = u("uModel");
    normalMat = u("uNormalMat");
    viewProj = u("uViewProj");
    uv = u("uUV");
    tex = u("uTex");
    color = u("uColor");
    camPos = u("uCamPos");
    fogColor = u("uFogColor");
    fog = u("uFog");
    ambient = u("uAmbient");
    sunDir = u("uSunDir");
    sunColor = u("uSunColor");
    pointPos = u("uPointPos");
    pointColor = u("uPointColor");
    blobPos = u("uBlobPos");
    blobAxes = u("uBlobAxes");
    blobParams = u("uBlobParams");
    glowColor = u("uGlowColor");
    time = u("uTime");
    return true;
  }
};

// One struct for both sky variants: DrawSky gives the dome uSkyViewProj, and the flat one
// uInvViewProj and uCamPos. The three colours go to both.
struct SkyProgram {
  GLuint id = 0;
  GLint viewProj = -1, invViewProj = -1, camPos = -1, top = -1, horizon = -1, ground = -1;
  bool Build(bool dome, std::string& log) {
    id = Link(glsl::kSkyVertex, glsl::kSkyFragment, std::string(dome ? "#define DOME\n" : "") + glsl::kSkyCommon, log);
    if (!id) return false;
    auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
    viewProj = u("uSkyViewProj");
    invViewProj = u("uInvViewProj");
    camPos = u("uCamPos");
    top = u("uTop");
    horizon = u("uHorizon");
    ground = u("uGround");
    return true;
  }
};

// The GL copy of one Mesh. The weak owner does not keep the mesh alive; it shows whether the
// address used as the cache key still belongs to the same mesh.
struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t version = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  std::weak_ptr<const Texture> owner;
  GLuint id = 0;
  uint64_t version = 0;
};

// Replays draw lists as GL calls. It expects BeginFrame first, then DrawCamera for each camera,
// DrawOverlay and EndFrame, with the window's context current from BeginFrame on. Meshes, textures
// and programs are cached at first use, by address or by variant key. The methods share GL state:
// DrawCamera sets depth, culling and blending, helpers that change scissor or culling put it back,
// and DrawMeshItem sets the front face for each mesh.
class GlBackend final : public RenderBackend {
 public:
  explicit GlBackend(Window& window) : window_(window) {}
  ~GlBackend() override;
  bool Init();

  void BeginFrame(RenderSystem& rs) override;
  void DrawCamera(RenderSystem& rs, const Camera& camera, const DrawList& list) override;
  void DrawOverlay(UiDrawList& ui) override;
  void EndFrame(RenderSystem& rs, FrameStats& stats) override;
  bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void CountFragments(bool on) override { countFragments_ = on; }
  bool ReadFragmentCounts(std::vector<uint8_t>& counts, int& width, int& height) override;
  void Finish() override { glFinish(); }
  void TimeDraws(DrawTimes* times) override { times_ = times; }

 private:
  GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh);
  GLuint TextureId(const std::shared_ptr<Texture>& t);
  // The program of a variant, built on first use; a variant that does not build falls back to
  // the plain one of its kind (null only when that fails too).
  const WorldProgram* Program(const Variant& v);
  void SetFrameUniforms(const WorldProgram& p, const Camera& cam, const Mat4& viewProj, RenderSystem& rs);
  void SetDrawLights(const WorldProgram& p, const DrawItem& item, uint8_t mask = 0xff);
  void BindMaterial(const WorldProgram& p, const Material& m);
  void ApplyBlend(BlendMode b);
  void DrawMeshItem(const DrawItem& item, const WorldProgram& p);
  void DrawPieces(const DrawItem& item, const Material& m, const Camera& cam, const Mat4& viewProj,
                  RenderSystem& rs);
  void DrawParticles(const DrawItem& item, const Camera& cam, const Mat4& viewProj, RenderSystem& rs);
  void DrawSky(const Camera& cam, const Mat4& viewProj, RenderSystem& rs);
  void ClearFrame(const Camera* first);
  void BuildSkyDome();
  void SweepCaches();
  // With a DrawTimes table: waits for the draw just made and books its time.
  void Timed(const char* kind, const Renderer* r);

  // Held by reference, so the window has to outlive the backend; the destructor still makes its
  // context current.
  Window& window_;
  bool initialised_ = false;
  int drawableW_ = 1, drawableH_ = 1;  // the window's, read at the start of each frame

  // unique_ptr keeps each program at a fixed address, so the pointers Program returns stay good as
  // more variants are built.
  std::map<uint32_t, std::unique_ptr<WorldProgram>> programs_;  // built on first use
  uint64_t cameraPass_ = 0;
  SkyProgram skyDome_, skyFlat_;
  GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
  GLsizei skyIndices_ = 0;
  GLuint uiProgram_ = 0;
  GLint uiScreen_ = -1, uiTex_ = -1, uiAlpha_ = -1;
  GLuint emptyVao_ = 0;
  GLuint streamVao_ = 0, streamVbo_ = 0;   // billboards
  GLuint instanceVbo_ = 0;                 // mesh particles
  GLuint uiVao_ = 0, uiVbo_ = 0;
  GLuint whiteTex_ = 0, particleTex_ = 0, fontTex_ = 0;
  GLuint uiSampler_ = 0;
  uint64_t fontVersion_ = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  // Held for the backend's life so that the cache entry's owner does not expire and SweepCaches
  // leaves alone the texture particleTex_ names.
  std::shared_ptr<Texture> softParticle_;
  std::vector<GpuVertex> staging_;
  std::vector<GpuVertex> billboard_;
  std::vector<Instance> instances_;
  // Points at DrawCamera's argument, which SetFrameUniforms, SetDrawLights and DrawPieces read, so
  // it is meaningful only during that call.
  const DrawList* list_ = nullptr;  // the camera's being drawn
  bool fogOn_ = true;
  Material fallback_;  // for mesh renderers without materials
  FrameStats frame_;
  uint64_t frames_ = 0;
  bool clearPending_ = false;  // BeginFrame to the first camera (or the UI)
  bool countFragments_ = false;
  DrawTimes* times_ = nullptr;
  std::chrono::steady_clock::time_point mark_;  // the end of the last timed draw
};

// Deletes act on the current context, so the window's is made current first. GL ignores zero
// names, which lets an Init that stopped halfway be undone by the same code; when Init found no
// OpenGL 3.3, initialised_ is false and nothing was made.
GlBackend::~GlBackend() {
  if (initialised_) {
    window_.MakeCurrent();
    for (auto& [k, m] : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    // particleTex_ is missing from this list because its name belongs to an entry of textures_,
    // deleted just above.
    GLuint texs[] = {whiteTex_, fontTex_};
    glDeleteTextures(2, texs);
    glDeleteSamplers(1, &uiSampler_);
    GLuint bufs[] = {streamVbo_, instanceVbo_, uiVbo_, skyVbo_, skyIbo_};
    glDeleteBuffers(5, bufs);
    GLuint vaos[] = {emptyVao_, streamVao_, uiVao_, skyVao_};
    glDeleteVertexArrays(4, vaos);
    for (auto& [k, p] : programs_) glDeleteProgram(p->id);
    glDeleteProgram(skyDome_.id);
    glDeleteProgram(skyFlat_.id);
    glDeleteProgram(uiProgram_);
  }
}

// Describes GpuVertex for the VAO and array buffer bound at the moment of the call, since each
// attribute pointer remembers the buffer then bound to GL_ARRAY_BUFFER.
void SetupMeshAttribs() {
  auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

bool GlBackend::Init() {
  window_.MakeCurrent();
  if (epoxy_gl_version() < 33) {
    Log::Error("No OpenGL 3.3: the driver offers " + std::to_string(epoxy_gl_version()));
    return false;
  }
  // Set before anything is created, so a failure further down still lets the destructor release
  // what exists by then.
  initialised_ = true;
  std::string log;
  // The plain variants are built now, so a driver that cannot take our shaders fails here,
  // once, instead of at the first draw.
  for (Shader::Kind k : {Shader::Kind::Diffuse, Shader::Kind::DiffuseGlow, Shader::Kind::UnlitColor,
                         Shader::Kind::ParticleAlpha, Shader::Kind::ParticleAdditive})
    if (!Program(Variant::Of(k, false, 0, 0, true, true))) return false;
  bool skyOk = skyDome_.Build(true, log) && skyFlat_.Build(false, log);
  uiProgram_ = Link(glsl::kUiVertex, glsl::kUiFragment, "", log);
  if (!skyOk || !uiProgram_) {
    Log::Error("Sky or UI shader does not build: " + log);
    return false;
  }
  BuildSkyDome();
  uiScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
  uiTex_ = glGetUniformLocation(uiProgram_, "uTex");
  uiAlpha_ = glGetUniformLocation(uiProgram_, "uAlphaTex");

  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetupMeshAttribs();
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  auto us = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  // One opaque white pixel, which TextureId returns for a null texture and DrawOverlay binds for a
  // batch with no image, so a textured program still has something to sample.
  uint32_t white = 0xffffffffu;
  glGenTextures(1, &whiteTex_);
  glBindTexture(GL_TEXTURE_2D, whiteTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  softParticle_ = Texture::SoftParticle();
  particleTex_ = TextureId(softParticle_);
  // UI images are drawn near their own size: one bilinear read from the top level, clamped at
  // the edges so a nine-slice border never picks up the opposite side.
  glGenSamplers(1, &uiSampler_);
  glSamplerParameteri(uiSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(uiSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenTextures(1, &fontTex_);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// ---- resources ------------------------------------------------------------------------------

GpuMesh& GlBackend::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  if (g.owner.expired() || g.owner.lock().get() != mesh.get()) {
    // A new mesh (or one that reuses a dead mesh's address): start from fresh buffers.
    g.owner = mesh;
    // Version 0 makes the comparison further down refill the buffers, provided the mesh's own
    // version is not 0. An entry taken over from a dead mesh keeps its GL names and just gets new
    // contents.
    g.version = 0;
  }
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    SetupMeshAttribs();
    glBindVertexArray(0);
  }
  if (g.version != mesh->version()) {
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uv();
    const auto& c = mesh->colors();
    staging_.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      GpuVertex& o = staging_[i];
      o.pos[0] = v[i].x;
      o.pos[1] = v[i].y;
      o.pos[2] = v[i].z;
      // Normals, UVs and colours may be shorter than the positions: a vertex past their end gets
      // an upward normal, UV (0, 0) and the default Color.
      Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
      o.normal[0] = nn.x;
      o.normal[1] = nn.y;
      o.normal[2] = nn.z;
      Vec2 t = i < uv.size() ? uv[i] : Vec2(0);
      o.uv[0] = t.x;
      o.uv[1] = t.y;
      Color cc = i < c.size() ? c[i] : Color();
      o.color[0] = ColorByte(cc.r);
      o.color[1] = ColorByte(cc.g);
      o.color[2] = ColorByte(cc.b);
      o.color[3] = ColorByte(cc.a);
    }
    // The VAO has to be bound before the element buffer is filled, because GL_ELEMENT_ARRAY_BUFFER
    // means whichever buffer the current VAO holds.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size() * sizeof(GpuVertex)), staging_.data(),
                 GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles().size() * sizeof(uint32_t)),
                 mesh->triangles().data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh->triangles().size());
    g.version = mesh->version();
  }
  return g;
}

// Returns the GL name for a texture, creating and filling it as needed. An upload leaves the
// texture bound on the active unit, so callers that draw choose the unit first and bind the
// returned name themselves.
GLuint GlBackend::TextureId(const std::shared_ptr<Texture>& t) {
  if (!t) return whiteTex_;
  GpuTexture& g = textures_[t.get()];
  if (g.owner.expired() || g.owner.lock().get() != t.get()) {
    g.owner = t;
    g.version = 0;
  }
  if (!g.id) glGenTextures(1, &g.id);
  if (g.version != t->version()) {
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    bool linear = t->filterMode != FilterMode::Point;
    glGenerateMipmap(GL_TEXTURE_2D);
    // Point sampling reads the top level alone; the smooth modes use the mipmaps made above,
    // Trilinear blending two levels and the other taking the nearest one. Filter and wrap modes
    // are applied only along with a new version of the image.
    GLint minFilter = t->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                      : linear                              ? GL_LINEAR_MIPMAP_NEAREST
                                                            : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    GLint wrap = t->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t->version();
  }
  return g.id;
}

void GlBackend::SweepCaches() {
  // Every few seconds give back the buffers of meshes and textures nobody holds any more.
  if (++frames_ % 240 != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

const WorldProgram* GlBackend::Program(const Variant& v) {
  uint32_t key = v.key();
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  // Instanced draws of a glow material leave the glow out, so SetFrameUniforms and BindMaterial
  // skip the time and the glow colour for them.
  bool glow = v.kind == Shader::Kind::DiffuseGlow && !v.instanced;
  bool additive = v.kind == Shader::Kind::ParticleAdditive;
  auto p = std::make_unique<WorldProgram>();
  std::string log;
  if (!p->Build(v.lit(), glow, additive, v.instanced, v.textured, v.fogged, v.points, v.blobs, log)) {
    Log::Error("World shader does not build: " + log);
    Variant plain = Variant::Of(v.kind, false, 0, 0, true, true);
    // The recursion goes one level at most: when the plain variant itself fails, its key equals
    // key and null is returned. Callers skip the draw on null.
    if (plain.key() != key) return Program(plain);
    return nullptr;
  }
  return programs_.emplace(key, std::move(p)).first->second.get();
}

// Gathers the lights and blob shadows that mask keeps into the front of small arrays and uploads
// them. Bit i stands for the item's i-th point light, and bits from kMaxPointLights on stand for
// its blobs. With two point lights and a mask of 0b10, light 1 goes to slot 0.
void GlBackend::SetDrawLights(const WorldProgram& p, const DrawItem& item, uint8_t mask) {
  if (p.points > 0) {
    Vec4 pos[kMaxPointLights];
    Vec3 col[kMaxPointLights];
    int n = 0;
    for (int i = 0; i < item.points; ++i) {
      if (!(mask & (1u << i))) continue;
      pos[n] = list_->lights().pointPos[item.point[i]];
      col[n] = list_->lights().pointColor[item.point[i]];
      ++n;
    }
    // The count is the program's, not n, so mask has to leave as many lights as the variant was
    // compiled for.
    glUniform4fv(p.pointPos, p.points, glm::value_ptr(pos[0]));
    glUniform3fv(p.pointColor, p.points, glm::value_ptr(col[0]));
  }
  if (p.blobs > 0) {
    Vec4 pos[kMaxBlobs], axes[kMaxBlobs];
    Vec2 params[kMaxBlobs];
    int n = 0;
    for (int i = 0; i < item.blobs; ++i) {
      if (!(mask & (1u << (kMaxPointLights + i)))) continue;
      pos[n] = list_->lights().blobPos[item.blob[i]];
      axes[n] = list_->lights().blobAxes[item.blob[i]];
      params[n] = list_->lights().blobParams[item.blob[i]];
      ++n;
    }
    glUniform4fv(p.blobPos, p.blobs, glm::value_ptr(pos[0]));
    glUniform4fv(p.blobAxes, p.blobs, glm::value_ptr(axes[0]));
    glUniform2fv(p.blobParams, p.blobs, glm::value_ptr(params[0]));
  }
}

// Selects the program and, once per camera pass, gives it what stays the same for the whole pass.
// Uniform values belong to the program object, so switching back to a program finds them as they
// were left and just the per-draw values remain to be set.
void GlBackend::SetFrameUniforms(const WorldProgram& p, const Camera& cam, const Mat4& viewProj, RenderSystem& rs) {
  glUseProgram(p.id);
  if (p.stamp == cameraPass_) return;  // this camera's values are in already
  p.stamp = cameraPass_;
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  Vec3 cp = cam.transform().position();
  glUniform3f(p.camPos, cp.x, cp.y, cp.z);
  const RenderSettings& s = rs.settings;
  if (p.fogged) {
    glUniform3f(p.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);
    // Sends the start and the inverse of the range: fog from 50 to 250 gives 50 and 0.005. The
    // floor of 0.001 keeps equal or reversed distances from dividing by zero or turning the factor
    // negative.
    glUniform2f(p.fog, s.fogStart, 1.0f / std::max(s.fogEnd - s.fogStart, 1e-3f));
  }
  if (p.textured) glUniform1i(p.tex, 0);
  if (p.lit) {
    const DrawList::Lights& L = list_->lights();
    glUniform3fv(p.ambient, 1, glm::value_ptr(L.ambient));
    glUniform3fv(p.sunDir, 1, glm::value_ptr(L.sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(L.sunColor));
  }
  if (p.glow) glUniform1f(p.time, static_cast<float>(Time::unscaledTime()));
}

// Writes to the program in use, so SetFrameUniforms has to run first. The texture scale goes in x
// and y of one vector and the offset in z and w.
void GlBackend::BindMaterial(const WorldProgram& p, const Material& m) {
  Color c = m.color();
  glUniform4f(p.color, c.r, c.g, c.b, c.a);
  glUniform4f(p.uv, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x, m.mainTextureOffset.y);
  if (p.glow) {
    Color g = m.GetColor("_GlowColor");
    glUniform4f(p.glowColor, g.r, g.g, g.b, g.a);
  }
  if (!p.textured) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureId(m.mainTexture));
}

// Sets blending and depth writes together. Blended surfaces still test against depth but do not
// write it, so one does not hide another drawn after it.
void GlBackend::ApplyBlend(BlendMode b) {
  if (b == BlendMode::Opaque) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  } else {
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (b == BlendMode::Additive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
}

// ---- frame --------------------------------------------------------------------------------

void GlBackend::BeginFrame(RenderSystem&) {
  window_.MakeCurrent();
  // Kept for the whole frame, so a resize in the middle cannot make the viewport, the UI scale and
  // the read-back disagree.
  drawableW_ = window_.drawableWidth();
  drawableH_ = window_.drawableHeight();
  frame_ = FrameStats{};
  clearPending_ = true;
  SweepCaches();
  if (times_) {
    // Empties the pipeline first, so work left from the previous frame is not booked to this
    // frame's first draw.
    glFinish();
    mark_ = std::chrono::steady_clock::now();
    ++times_->frames;
  }
}

// Splits the time since the last mark in two: up to the entry of this call is the CPU side of
// submitting, and the glFinish after it is the wait for GL to complete the draw. Times add up
// under a label such as "opaque Player/Sword", made of the kind, the root entity and the entity; a
// root's own draw shows just the one name.
void GlBackend::Timed(const char* kind, const Renderer* r) {
  if (!times_) return;
  auto submitted = std::chrono::steady_clock::now();
  glFinish();
  auto drawn = std::chrono::steady_clock::now();
  std::string label = kind;
  if (r) {
    const Entity& e = r->entity();
    const Entity& root = e.transform().root()->entity();
    label += " " + root.name;
    if (&root != &e) label += "/" + e.name;
  }
  DrawTimes::Row& row = times_->rows[label];
  row.submitMs += std::chrono::duration<double, std::milli>(submitted - mark_).count();
  row.drawMs += std::chrono::duration<double, std::milli>(drawn - submitted).count();
  ++row.draws;
  mark_ = drawn;
}

// The whole back buffer starts black unless the first camera covers it all and paints every
// pixel itself (a sky or its own colour): a software rasteriser pays for a colour clear with a
// pass over the whole buffer.
void GlBackend::ClearFrame(const Camera* first) {
  // The first caller in a frame does the clear, whether a camera or the overlay; BeginFrame arms
  // it again.
  if (!clearPending_) return;
  clearPending_ = false;
  // rect is in fractions of the window: (0, 0, 1, 1) covers it, while a half-width camera (0, 0,
  // 0.5, 1) fails the third test and gets the full colour clear.
  bool full = first && first->rect.x <= 0 && first->rect.y <= 0 && first->rect.x + first->rect.z >= 1 &&
              first->rect.y + first->rect.w >= 1;
  bool paintsAll = full && (first->clearFlags == CameraClearFlags::Skybox ||
                            first->clearFlags == CameraClearFlags::SolidColor);
  glViewport(0, 0, drawableW_, drawableH_);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  GLbitfield bits = paintsAll ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  if (countFragments_) {
    // Every fragment that passes the depth test (all of the UI's) adds one to its pixel's
    // stencil value: what the fragment shaders ran, pixel by pixel.
    glClearStencil(0);
    glStencilMask(0xff);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    // Keeps the value on a stencil or depth failure and adds one when the fragment passes. GL_INCR
    // stops at 255 and does not wrap.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  Timed("clear", nullptr);
}

void GlBackend::DrawMeshItem(const DrawItem& it, const WorldProgram& p) {
  GpuMesh& g = Upload(it.mesh);
  if (g.indexCount == 0) return;
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
  // The inverse transpose keeps normals at right angles to a surface that is scaled unevenly: a
  // scale of (2, 1, 1) multiplies the normal's x by 0.5, where the model matrix would double it.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
  glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  // A mirrored model (negative scale) turns its triangles round.
  glFrontFace(glm::determinant(glm::mat3(it.model)) < 0 ? GL_CCW : GL_CW);
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  ++frame_.drawCalls;
  frame_.triangles += g.indexCount / 3;
}

// Draws the same mesh once per piece, each time confined by the scissor to the piece's rectangle
// and using the program and light mask of that piece. The whole mesh passes the vertex stage on
// each repeat, and the frame's triangle and draw counts include the repeats.
void GlBackend::DrawPieces(const DrawItem& it, const Material& m, const Camera& cam, const Mat4& viewProj,
                           RenderSystem& rs) {
  glEnable(GL_SCISSOR_TEST);
  for (uint32_t k = it.firstPiece; k < it.firstPiece + it.pieces; ++k) {
    const DrawPiece& pc = list_->pieces()[k];
    const WorldProgram* program = Program(pc.variant);
    if (!program) continue;
    const WorldProgram& p = *program;
    SetFrameUniforms(p, cam, viewProj, rs);
    BindMaterial(p, m);
    SetDrawLights(p, it, pc.mask);
    // Rectangles are half-open, with x1 and y1 just outside: 100 to 164 gives a width of 64.
    glScissor(pc.rect.x0, pc.rect.y0, pc.rect.x1 - pc.rect.x0, pc.rect.y1 - pc.rect.y0);
    DrawMeshItem(it, p);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Draws a particle system with one call in one of two ways: instances of a mesh when the renderer
// asks for that and has one, else camera-facing quads built on the CPU. Both work out each
// particle's size and colour from its age here and leave the stored particles unchanged.
void GlBackend::DrawParticles(const DrawItem& it, const Camera& cam, const Mat4& viewProj, RenderSystem& rs) {
  ParticleSystem& ps = *it.particles;
  const auto& parts = ps.particles();
  if (parts.empty()) return;
  auto* psr = dynamic_cast<ParticleSystemRenderer*>(it.renderer);
  Material* mat = it.material;
  const WorldProgram* prog = Program(it.variant);
  if (!prog) return;
  bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
  const Mat4& toWorld = ps.transform().localToWorldMatrix();
  auto lifeT = [](const Particle& p) { return std::clamp(p.age / p.lifetime, 0.0f, 1.0f); };
  auto colorOf = [&ps](const Particle& p, float t) {
    // The multiplier slides from 1 to the end value: with an end alpha of 0, a particle a quarter
    // through its life has 1 + (0 - 1) * 0.25 = 0.75 of its alpha.
    Color e = ps.endColorMultiplier;
    Color m{1 + (e.r - 1) * t, 1 + (e.g - 1) * t, 1 + (e.b - 1) * t, 1 + (e.a - 1) * t};
    return Multiply(p.color, m);
  };
  // The same slide for size: a size of 2 with an end multiplier of 0.5 is 1.5 at half life.
  auto sizeOf = [&ps](const Particle& p, float t) { return p.size * (1 + (ps.endSizeMultiplier - 1) * t); };

  if (psr && psr->renderMode == ParticleRenderMode::Mesh && psr->mesh) {
    const Shader* s = mat ? mat->shader().get() : nullptr;
    const WorldProgram* instanced = Program(Variant::Of(s ? s->kind() : Shader::Kind::Diffuse, true, 0, 0, true, fogOn_));
    if (!instanced) return;
    const WorldProgram& ip = *instanced;
    SetFrameUniforms(ip, cam, viewProj, rs);
    if (mat) BindMaterial(ip, *mat);
    instances_.clear();
    Quat rot = ps.transform().rotation();
    for (const Particle& p : parts) {
      float t = lifeT(p);
      // Local particles move with their system, while world-space ones keep the position they were
      // given. Only the position goes through toWorld: the size comes from the particle, so
      // scaling the system's transform spreads local particles without enlarging them.
      Vec3 pos = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
      Mat4 m = glm::translate(Mat4(1.0f), pos) * glm::mat4_cast(rot * math::AngleAxis(p.rotation, math::kForward)) *
               glm::scale(Mat4(1.0f), Vec3(sizeOf(p, t)));
      Instance in;
      std::copy_n(glm::value_ptr(m), 16, in.model);
      Color c = colorOf(p, t);
      in.color[0] = c.r;
      in.color[1] = c.g;
      in.color[2] = c.b;
      in.color[3] = c.a;
      instances_.push_back(in);
    }
    GpuMesh& g = Upload(psr->mesh);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    auto st = static_cast<GLsizei>(sizeof(Instance));
    // A mat4 attribute takes four consecutive locations, one per column, at offsets 0, 16, 32 and
    // 48. A divisor of 1 advances them per instance and not per vertex.
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(static_cast<GLuint>(4 + c));
      glVertexAttribPointer(static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, st,
                            reinterpret_cast<void*>(sizeof(float) * 4 * static_cast<std::size_t>(c)));
      glVertexAttribDivisor(static_cast<GLuint>(4 + c), 1);
    }
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(8, 1);
    glFrontFace(GL_CW);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances_.size()));
    // The VAO is the mesh's own and also serves ordinary draws of that mesh, so the instance
    // attributes are taken off again.
    for (GLuint a = 4; a <= 8; ++a) {
      glVertexAttribDivisor(a, 0);
      glDisableVertexAttribArray(a);
    }
    glBindVertexArray(0);
    ++frame_.drawCalls;
    frame_.triangles += static_cast<int64_t>(g.indexCount / 3) * static_cast<int64_t>(instances_.size());
    frame_.particles += static_cast<int>(parts.size());
    return;
  }

  // Billboards: quads facing the camera, built on the CPU into one stream.
  glUseProgram(prog->id);
  SetFrameUniforms(*prog, cam, viewProj, rs);
  if (mat) {
    BindMaterial(*prog, *mat);
    // A material without a texture gets the soft particle in place of the white pixel TextureId
    // gives for null.
    if (!mat->mainTexture) glBindTexture(GL_TEXTURE_2D, particleTex_);
  } else {
    glUniform4f(prog->color, 1, 1, 1, 1);
    glUniform4f(prog->uv, 1, 1, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, particleTex_);
  }
  Vec3 right = cam.transform().right(), up = cam.transform().up(), fwd = cam.transform().forward();
  billboard_.clear();
  for (const Particle& p : parts) {
    float t = lifeT(p);
    Vec3 pos = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
    float h = sizeOf(p, t) * 0.5f;
    float a = p.rotation * math::kDeg2Rad;
    // These are the camera's axes turned by the particle's angle and scaled to half its size: at
    // 90 degrees r points up and u to the left.
    Vec3 r = (right * std::cos(a) + up * std::sin(a)) * h;
    Vec3 u = (up * std::cos(a) - right * std::sin(a)) * h;
    Color c = colorOf(p, t);
    uint8_t col[4] = {ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
    Vec3 corners[4] = {pos - r - u, pos - r + u, pos + r + u, pos + r - u};
    Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
      GpuVertex v;
      v.pos[0] = corners[k].x;
      v.pos[1] = corners[k].y;
      v.pos[2] = corners[k].z;
      v.normal[0] = -fwd.x;
      v.normal[1] = -fwd.y;
      v.normal[2] = -fwd.z;
      v.uv[0] = uvs[k].x;
      v.uv[1] = uvs[k].y;
      std::copy_n(col, 4, v.color);
      billboard_.push_back(v);
    }
  }
  Mat4 id(1.0f);
  // The corners are already in world space, so both matrices are identity; they are set each time
  // because a mesh drawn with this program may have left its own.
  glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(id));
  glm::mat3 nid(1.0f);
  glUniformMatrix3fv(prog->normalMat, 1, GL_FALSE, glm::value_ptr(nid));
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboard_.size() * sizeof(GpuVertex)), billboard_.data(),
               GL_STREAM_DRAW);
  // The winding last set may be that of a mirrored mesh, so culling is switched off rather than
  // relied on, then restored for the draws that follow.
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(billboard_.size()));
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  ++frame_.drawCalls;
  frame_.triangles += static_cast<int64_t>(parts.size()) * 2;
  frame_.particles += static_cast<int>(parts.size());
}

// Rings of constant height, closest round the horizon where the gradient bends most, and one
// through the point below it where the ground colour is reached (y = -0.25).
void GlBackend::BuildSkyDome() {
  // Elevations in degrees from straight down to straight up; the sine of -14.4775 degrees is
  // -0.25. The 20 rings of 24 points make 480 vertices, which fit 16-bit indices, and the 19 bands
  // of 24 quads make 912 triangles.
  constexpr float kRings[] = {-90, -40, -14.4775f, -10, -6, -3, -1.5f, 0, 1, 2, 3.5f, 6, 10, 16, 24, 34, 47, 62, 77, 90};
  constexpr int kSegments = 24;
  constexpr int kRingCount = static_cast<int>(std::size(kRings));
  std::vector<float> dirs;
  for (float e : kRings) {
    float el = e * math::kDeg2Rad;
    for (int k = 0; k < kSegments; ++k) {
      float az = static_cast<float>(k) * 6.2831853f / kSegments;
      dirs.insert(dirs.end(), {std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az)});
    }
  }
  std::vector<uint16_t> idx;
  for (int r = 0; r + 1 < kRingCount; ++r)
    for (int k = 0; k < kSegments; ++k) {
      // The modulo joins the last segment to the first: kk = 24 lands on point 0 of the ring.
      auto at = [&](int rr, int kk) { return static_cast<uint16_t>(rr * kSegments + kk % kSegments); };
      idx.insert(idx.end(), {at(r, k), at(r + 1, k), at(r + 1, k + 1), at(r, k), at(r + 1, k + 1), at(r, k + 1)});
    }
  skyIndices_ = static_cast<GLsizei>(idx.size());
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glGenBuffers(1, &skyIbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

// Perspective cameras get the prebuilt dome, orthographic ones a single triangle with the inverse
// view-projection to work from. It changes the depth test, depth writes and culling for its draw
// and puts them back to what DrawCamera set.
void GlBackend::DrawSky(const Camera& cam, const Mat4& viewProj, RenderSystem& rs) {
  const RenderSettings& s = rs.settings;
  bool dome = !cam.orthographic;
  const SkyProgram& p = dome ? skyDome_ : skyFlat_;
  glUseProgram(p.id);
  if (dome) {
    // The 3x3 part drops the camera's translation, so the dome stays centred on the eye and no
    // part of it comes nearer as the camera moves.
    Mat4 rotation = Mat4(glm::mat3(cam.worldToCameraMatrix()));
    Mat4 vp = cam.projectionMatrix() * rotation;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
  } else {
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    Vec3 cp = cam.transform().position();
    glUniform3f(p.camPos, cp.x, cp.y, cp.z);
  }
  glUniform3f(p.top, s.skyTop.r, s.skyTop.g, s.skyTop.b);
  glUniform3f(p.horizon, s.skyHorizon.r, s.skyHorizon.g, s.skyHorizon.b);
  glUniform3f(p.ground, s.skyGround.r, s.skyGround.g, s.skyGround.b);
  // Drawn after the opaque world at the far plane, so only uncovered pixels pay for it.
  glDepthFunc(GL_LEQUAL);
  // Depth at the far plane equals the cleared value, which GL_LESS would reject, hence GL_LEQUAL
  // above. Culling goes off because the dome is seen from within.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (dome) {
    glBindVertexArray(skyVao_);
    glDrawElements(GL_TRIANGLES, skyIndices_, GL_UNSIGNED_SHORT, nullptr);
    frame_.triangles += skyIndices_ / 3;
  } else {
    // The core profile does not draw without a bound VAO, even one with no attributes enabled.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    frame_.triangles += 1;
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ++frame_.drawCalls;
}

void GlBackend::DrawCamera(RenderSystem& rs, const Camera& cam, const DrawList& list) {
  // Draws opaque items, then the sky, then transparent items, each list in the order given. Opaque
  // surfaces fill the depth buffer first, so blended ones mix with a finished background. The
  // clear comes before the scissor is switched on, as it has to reach the whole window.
  ClearFrame(&cam);
  const DrawList::PixelRect& v = list.viewport();
  int vx = v.x0, vy = v.y0, vw = v.x1 - v.x0, vh = v.y1 - v.y0;
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  // glClear ignores the viewport but obeys the scissor, which keeps the clear inside this camera's
  // part of the window.
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  if (cam.clearFlags == CameraClearFlags::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags != CameraClearFlags::Nothing) {
    // Clearing depth keeps what earlier cameras drew from hiding this camera's objects; colour
    // stays until the sky or the items paint over it.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  // Outdates the stamps of all programs at once, so each takes this camera's values the first time
  // it is used.
  ++cameraPass_;
  fogOn_ = rs.settings.fog;
  Mat4 viewProj = cam.viewProjectionMatrix();
  list_ = &list;

  ApplyBlend(BlendMode::Opaque);
  const WorldProgram* bound = nullptr;
  const Material* boundMat = nullptr;
  for (const DrawItem& it : list.opaque()) {
    if (it.pieces) {
      DrawPieces(it, it.material ? *it.material : fallback_, cam, viewProj, rs);
      Timed("opaque", it.renderer);
      // DrawPieces has changed programs and uniforms without updating bound, so the next item must
      // bind afresh.
      bound = nullptr;
      continue;
    }
    const WorldProgram* program = Program(it.variant);
    if (!program) continue;
    if (program != bound) {
      SetFrameUniforms(*program, cam, viewProj, rs);
      bound = program;
      // Material uniforms live in the program, so a newly selected program needs them even when
      // the material is the same.
      boundMat = nullptr;
    }
    const Material* m = it.material ? it.material : &fallback_;
    if (m != boundMat) {
      BindMaterial(*program, *m);
      boundMat = m;
    }
    SetDrawLights(*program, it);
    DrawMeshItem(it, *program);
    Timed("opaque", it.renderer);
  }
  glFrontFace(GL_CW);
  if (cam.clearFlags == CameraClearFlags::Skybox && !list.skyRect().empty()) {
    // Only the rows the ground has not covered from side to side: the depth test of the sky's
    // hidden pixels cost as much as painting the visible ones.
    const DrawList::PixelRect& sky = list.skyRect();
    glEnable(GL_SCISSOR_TEST);
    glScissor(sky.x0, sky.y0, sky.x1 - sky.x0, sky.y1 - sky.y0);
    DrawSky(cam, viewProj, rs);
    glDisable(GL_SCISSOR_TEST);
    Timed("sky", nullptr);
  }

  for (const DrawItem& it : list.transparent()) {
    const Shader* s = it.material ? it.material->shader().get() : nullptr;
    ApplyBlend(s ? s->blend() : BlendMode::AlphaBlend);
    if (it.particles) {
      DrawParticles(it, cam, viewProj, rs);
      Timed("particles", it.renderer);
      continue;
    }
    if (it.pieces) {
      DrawPieces(it, *it.material, cam, viewProj, rs);
      Timed("transparent", it.renderer);
      continue;
    }
    const WorldProgram* program = Program(it.variant);
    if (!program) continue;
    SetFrameUniforms(*program, cam, viewProj, rs);
    BindMaterial(*program, *it.material);
    SetDrawLights(*program, it);
    DrawMeshItem(it, *program);
    Timed("transparent", it.renderer);
  }
  glFrontFace(GL_CW);
  // Turns depth writes back on for the next camera's clear and opaque items.
  ApplyBlend(BlendMode::Opaque);
}

// ---- UI -------------------------------------------------------------------------------------

void GlBackend::DrawOverlay(UiDrawList& ui) {
  // Clears the buffer when no camera drew this frame and otherwise returns at once. It has to
  // precede the empty check, because a frame without UI still needs its clear.
  ClearFrame(nullptr);
  const auto& verts = ui.vertices();
  if (verts.empty()) return;
  FontAtlas& font = ui.font();
  glActiveTexture(GL_TEXTURE0);
  // fontVersion_ starts at 0 and the atlas at 1, so the first overlay with vertices uploads it.
  // After that the whole 1024 by 1024 image is sent again only when the atlas has changed, by a
  // new glyph or a reset.
  if (font.version() != fontVersion_) {
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    fontVersion_ = font.version();
  }
  glViewport(0, 0, drawableW_, drawableH_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_);
  // A bound sampler overrides the filter and wrap settings of whatever texture is on unit 0, so
  // the same image can use mipmaps in the world and none here.
  glBindSampler(0, uiSampler_);
  glUniform2f(uiScreen_, static_cast<float>(drawableW_), static_cast<float>(drawableH_));
  glUniform1i(uiTex_, 0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  for (const UiDrawList::Batch& b : ui.batches()) {
    if (b.count == 0) continue;
    glBindTexture(GL_TEXTURE_2D, b.font ? fontTex_ : b.texture ? TextureId(b.texture) : whiteTex_);
    glUniform1i(uiAlpha_, b.font ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++frame_.drawCalls;
    frame_.triangles += b.count / 3;
    Timed(b.font ? "ui text" : "ui", nullptr);
  }
  frame_.uiQuads += ui.quadCount();
  glBindVertexArray(0);
  // Left bound, the sampler would also override the world's textures on unit 0 in the next frame.
  glBindSampler(0, 0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void GlBackend::EndFrame(RenderSystem&, FrameStats& stats) {
  if (countFragments_) glDisable(GL_STENCIL_TEST);
  // frame_ does not count visible renderers, so the value already in stats is carried over the
  // assignment.
  int visible = stats.renderersVisible;
  stats = frame_;
  stats.renderersVisible = visible;
}

bool GlBackend::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = drawableW_;
  height = drawableH_;
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // Call this before the buffers are swapped; afterwards GL leaves the back buffer's contents
  // undefined.
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom row first; images are stored top row first.
  std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows in pairs from the outside in: with a height of 5, rows 0 and 4, then 1 and 3, while
  // row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[static_cast<std::size_t>(y) * row];
    uint8_t* b = &rgba[static_cast<std::size_t>(height - 1 - y) * row];
    std::copy_n(a, row, tmp.data());
    std::copy_n(b, row, a);
    std::copy_n(tmp.data(), row, b);
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

bool GlBackend::ReadFragmentCounts(std::vector<uint8_t>& counts, int& width, int& height) {
  GLint stencilBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencilBits);
  // Counting to 255 takes eight stencil bits; with fewer, the outputs are left untouched.
  if (stencilBits < 8) return false;
  width = drawableW_;
  height = drawableH_;
  std::size_t row = static_cast<std::size_t>(width);
  counts.resize(row * static_cast<std::size_t>(height));
  glFinish();
  // Packs rows without padding: by default a row of 1366 one-byte values would be padded to 1368
  // and the read would run past the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, counts.data());
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(counts.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                     counts.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                     counts.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

std::unique_ptr<RenderBackend> MakeGlBackend(Window& window) {
  auto b = std::make_unique<GlBackend>(window);
  // The failed backend is destroyed on return, which releases whatever Init had created; Init has
  // logged the reason.
  if (!b->Init()) return nullptr;
  return b;
}

}  // namespace gw
