// The OpenGL 3.3 core backend on an SDL2 window (or SDL's offscreen driver), through libepoxy.
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <bit>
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
#include "platform/input/InputSystem.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw {

namespace {

constexpr int kMaxPointLights = 4;  // per draw
constexpr int kMaxBlobs = 2;        // per draw
constexpr std::size_t kMaxLightCandidates = 16;
constexpr std::size_t kMaxBlobCandidates = 8;

// Mesh vertex as uploaded: 36 bytes.
struct GpuVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
struct UiVertex {
  float pos[2];
  float uv[2];
  uint8_t color[4];
};
struct Instance {
  float model[16];
  float color[4];
};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

KeyCode KeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

bool PadButtonFromSdl(uint8_t b, GamepadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
    default: return false;
  }
}

// ---- GL helpers --------------------------------------------------------------------------

GLuint Compile(GLenum type, const std::string& src, std::string& log) {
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
  mutable uint64_t stamp = 0;  // the camera pass whose frame uniforms it holds
  GLint model, normalMat, viewProj, uv, tex, color, camPos, fogColor, fog;
  GLint ambient, sunDir, sunColor, pointPos, pointColor;
  GLint blobPos, blobAxes, blobParams, glowColor, time;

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

// What the frame knows about the lights, per camera: the sun, and the point lights and blob
// shadows worth considering (nearest the camera first); each draw takes the few that reach it.
struct FrameLights {
  Vec3 ambient{0};
  Vec3 sunDir{0, -1, 0};
  Vec3 sunColor{0};
  std::size_t points = 0;
  Vec4 pointPos[kMaxLightCandidates];  // xyz, 1 / range (as the shader takes it)
  float pointRange[kMaxLightCandidates];
  Vec3 pointColor[kMaxLightCandidates];
  std::size_t blobs = 0;
  Vec4 blobPos[kMaxBlobCandidates];   // xyz, 1 / max distance below
  Vec4 blobAxes[kMaxBlobCandidates];
  Vec2 blobParams[kMaxBlobCandidates];
  Bounds blobReach[kMaxBlobCandidates];
};

// Window pixels [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t area() const { return empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
  PixelRect Intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Contains(const PixelRect& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
};

// Part of a large draw's screen rectangle and the lights and blobs (bits of the draw's own
// lists: points from bit 0, blobs from bit kMaxPointLights) that can touch its pixels.
struct DrawPiece {
  PixelRect rect;
  uint8_t mask = 0;
  const WorldProgram* program = nullptr;
};

struct DrawItem {
  const WorldProgram* program = nullptr;
  uint8_t points = 0, blobs = 0;
  uint8_t point[kMaxPointLights] = {};  // indices into the frame's candidate lights
  uint8_t blob[kMaxBlobs] = {};
  uint32_t firstPiece = 0, pieces = 0;  // pieces_ of a split draw; none: one draw with them all
  uint32_t order = 0;                   // as gathered: the tie-break of the back-to-front sort
  Material* material = nullptr;
  const Mesh* mesh = nullptr;
  std::shared_ptr<Mesh> meshRef;
  Mat4 model{1.0f};
  float distance = 0;
  int queue = 2000;
  Renderer* renderer = nullptr;         // particle draws: the system's renderer or null
  ParticleSystem* particles = nullptr;  // non-null for a particle draw
};

class GlBackend final : public RenderBackend {
 public:
  ~GlBackend() override;
  bool Init(const WindowOptions& o);

  void BeginFrame(RenderSystem& rs) override;
  void DrawCamera(RenderSystem& rs, Camera& camera, const std::vector<Renderer*>& visible) override;
  void DrawOverlay(RenderSystem& rs) override;
  void EndFrame(RenderSystem& rs, FrameStats& stats) override;
  bool PumpEvents() override;
  void Present(int targetFrameRate) override;
  void SetFullscreen(bool on) override;
  bool fullscreen() const override { return fullscreen_; }
  bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void Finish() override { glFinish(); }

 private:
  void UpdateDrawableSize();
  GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh);
  GLuint TextureId(const std::shared_ptr<Texture>& t);
  const WorldProgram* Program(Shader::Kind kind, bool instanced, int points, int blobs, bool tex = true,
                              bool fog = true);
  const WorldProgram* ProgramFor(const Shader* s, bool instanced) {
    return Program(KindOf(s), instanced, 0, 0, true, fogOn_);
  }
  static Shader::Kind KindOf(const Shader* s) { return s ? s->kind() : Shader::Kind::Diffuse; }
  // Picks the point lights and blob shadows that reach `b` and the program variant for them.
  void ChooseLights(DrawItem& item, const Bounds& b, Shader::Kind kind, bool tex);
  PixelRect PixelsOf(const Bounds& b) const;
  bool NeedsFog(const Bounds& b) const;
  void Split(DrawItem& item, const PixelRect& all, const PixelRect* rects, Shader::Kind kind, bool tex, bool fog);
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
  void CollectLights(RenderSystem& rs, const Camera& cam);
  void SweepCaches();
  void UiQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Color c);
  void UiFlush();
  void UiSetTexture(GLuint tex, bool alpha);
  std::shared_ptr<Texture> SpriteTexture(const std::string& name);
  int FingerIndex(SDL_FingerID id, bool create);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool fullscreen_ = false;
  bool quit_ = false;
  bool videoInit_ = false;
  bool padsInit_ = false;
  int drawableW_ = 1, drawableH_ = 1;
  uint64_t lastPresent_ = 0;
  std::vector<SDL_GameController*> pads_;
  std::vector<std::pair<SDL_FingerID, int>> fingers_;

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
  std::map<std::string, std::shared_ptr<Texture>> sprites_;
  std::shared_ptr<Texture> softParticle_;
  std::vector<GpuVertex> staging_;
  std::vector<GpuVertex> billboard_;
  std::vector<Instance> instances_;
  std::vector<UiVertex> ui_;
  std::vector<DrawItem> opaque_, transparent_;
  std::vector<DrawPiece> pieces_;
  // The camera pass being drawn: what PixelsOf and NeedsFog measure against.
  Mat4 viewProj_{1.0f};
  PixelRect viewport_;
  Vec3 camPos_{0};
  bool fogOn_ = true;
  float fogStart_ = 0;
  std::vector<Graphic*> graphics_;
  std::vector<GlyphQuad> glyphs_;
  // Distance, then the list position (a tie-break that keeps registration order).
  template <class T>
  struct Ranked {
    float first;
    int32_t second;
    T* item;
  };
  std::vector<Ranked<Light>> pointScratch_;
  std::vector<Ranked<BlobShadow>> blobScratch_;
  Material fallback_;  // for mesh renderers without materials
  FontAtlas font_;
  FrameLights lights_;
  FrameStats frame_;
  GLuint uiBoundTex_ = 0;
  bool uiBoundAlpha_ = false;
  uint64_t frames_ = 0;
  bool clearPending_ = false;  // BeginFrame to the first camera (or the UI)
};

GlBackend::~GlBackend() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    for (auto& [k, m] : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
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
    SDL_GL_DeleteContext(context_);
  }
  for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
  if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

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

bool GlBackend::Init(const WindowOptions& o) {
  if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("No window: SDL video could not start: ") + SDL_GetError());
    return false;
  }
  videoInit_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                             std::max(o.height, 1), flags);
  if (!window_) {
    Log::Error(std::string("No window: ") + SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("No OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (epoxy_gl_version() < 33) {
    Log::Error("No OpenGL 3.3: the driver offers " + std::to_string(epoxy_gl_version()));
    return false;
  }
  // Vsync may be refused (Xvfb does): not fatal, Present() paces the frames instead.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  fullscreen_ = o.fullscreen;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsInit_ = true;
    SDL_GameControllerEventState(SDL_ENABLE);
  }

  std::string log;
  // The plain variants are built now, so a driver that cannot take our shaders fails here,
  // once, instead of at the first draw.
  for (Shader::Kind k : {Shader::Kind::Diffuse, Shader::Kind::DiffuseGlow, Shader::Kind::UnlitColor,
                         Shader::Kind::ParticleAlpha, Shader::Kind::ParticleAdditive})
    if (!Program(k, false, 0, 0)) return false;
  pieces_.reserve(256);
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
  // The UI's face: English and Chinese from the first face of the collection.
  font_.Load(FontAtlas::DefaultFontPath(), 0);

  UpdateDrawableSize();
  lastPresent_ = SDL_GetPerformanceCounter();
  return true;
}

void GlBackend::UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  drawableW_ = std::max(drawableW_, 1);
  drawableH_ = std::max(drawableH_, 1);
  Engine::Get().GetSystem<InputSystem>().SetScreenSize(drawableW_, drawableH_);
  Engine::Get().GetSystem<InputSystem>().SetFullscreen(fullscreen_);
}

void GlBackend::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  UpdateDrawableSize();
}

// ---- resources ------------------------------------------------------------------------------

GpuMesh& GlBackend::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  if (g.owner.expired() || g.owner.lock().get() != mesh.get()) {
    // A new mesh (or one that reuses a dead mesh's address): start from fresh buffers.
    g.owner = mesh;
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
      Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
      o.normal[0] = nn.x;
      o.normal[1] = nn.y;
      o.normal[2] = nn.z;
      Vec2 t = i < uv.size() ? uv[i] : Vec2(0);
      o.uv[0] = t.x;
      o.uv[1] = t.y;
      Color cc = i < c.size() ? c[i] : Color();
      o.color[0] = Byte(cc.r);
      o.color[1] = Byte(cc.g);
      o.color[2] = Byte(cc.b);
      o.color[3] = Byte(cc.a);
    }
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

const WorldProgram* GlBackend::Program(Shader::Kind kind, bool instanced, int points, int blobs, bool tex, bool fog) {
  bool lit = kind == Shader::Kind::Diffuse || kind == Shader::Kind::DiffuseGlow;
  bool glow = kind == Shader::Kind::DiffuseGlow && !instanced;
  bool additive = kind == Shader::Kind::ParticleAdditive;
  if (!lit) points = blobs = 0;
  // Unlit and alpha-blended particles share one program; the blend state tells them apart.
  int base = lit ? (glow ? 1 : 0) : additive ? 3 : 2;
  uint32_t key = static_cast<uint32_t>(base) | (instanced ? 8u : 0u) | (static_cast<uint32_t>(points) << 4) |
                 (static_cast<uint32_t>(blobs) << 8) | (tex ? 1u << 12 : 0u) | (fog ? 1u << 13 : 0u);
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  auto p = std::make_unique<WorldProgram>();
  std::string log;
  if (!p->Build(lit, glow, additive, instanced, tex, fog, points, blobs, log)) {
    Log::Error("World shader does not build: " + log);
    if (points || blobs || instanced || !tex || !fog) return Program(kind, false, 0, 0);
    return nullptr;
  }
  return programs_.emplace(key, std::move(p)).first->second.get();
}

// ---- lights -------------------------------------------------------------------------------

void GlBackend::CollectLights(RenderSystem& rs, const Camera& cam) {
  FrameLights& L = lights_;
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
PixelRect GlBackend::PixelsOf(const Bounds& b) const {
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
bool GlBackend::NeedsFog(const Bounds& b) const {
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

void GlBackend::ChooseLights(DrawItem& item, const Bounds& b, Shader::Kind kind, bool tex) {
  const FrameLights& L = lights_;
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
  // A split draw sorts with its first piece's program (so no variant is built that none uses).
  item.program = item.pieces ? pieces_[item.firstPiece].program : Program(kind, false, item.points, item.blobs, tex, fog);
}

// Cuts the draw's rect along every edge of its lights' and blobs' rects, merges neighbouring
// cells that the same ones cover (first along rows, then down), and keeps the pieces when there
// is more than one. Each pixel still falls in exactly one piece, so blending stays right.
void GlBackend::Split(DrawItem& item, const PixelRect& all, const PixelRect* rects, Shader::Kind kind, bool tex,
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
        DrawPiece& p = pieces_[open[o]];
        if (p.mask == mask && p.rect.x0 == run.x0 && p.rect.x1 == run.x1) {
          p.rect.y1 = run.y1;
          at = open[o];
          break;
        }
      }
      if (at == UINT32_MAX) {
        at = static_cast<uint32_t>(pieces_.size());
        pieces_.push_back({run, mask, nullptr});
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
    DrawPiece& p = pieces_[k];
    int points = std::popcount(static_cast<unsigned>(p.mask & ((1u << kMaxPointLights) - 1)));
    int blobs = std::popcount(static_cast<unsigned>(p.mask >> kMaxPointLights));
    p.program = Program(kind, false, points, blobs, tex, fog);
  }
  item.firstPiece = static_cast<uint32_t>(first);
  item.pieces = static_cast<uint32_t>(count);
}

void GlBackend::SetDrawLights(const WorldProgram& p, const DrawItem& item, uint8_t mask) {
  if (p.points > 0) {
    Vec4 pos[kMaxPointLights];
    Vec3 col[kMaxPointLights];
    int n = 0;
    for (int i = 0; i < item.points; ++i) {
      if (!(mask & (1u << i))) continue;
      pos[n] = lights_.pointPos[item.point[i]];
      col[n] = lights_.pointColor[item.point[i]];
      ++n;
    }
    glUniform4fv(p.pointPos, p.points, glm::value_ptr(pos[0]));
    glUniform3fv(p.pointColor, p.points, glm::value_ptr(col[0]));
  }
  if (p.blobs > 0) {
    Vec4 pos[kMaxBlobs], axes[kMaxBlobs];
    Vec2 params[kMaxBlobs];
    int n = 0;
    for (int i = 0; i < item.blobs; ++i) {
      if (!(mask & (1u << (kMaxPointLights + i)))) continue;
      pos[n] = lights_.blobPos[item.blob[i]];
      axes[n] = lights_.blobAxes[item.blob[i]];
      params[n] = lights_.blobParams[item.blob[i]];
      ++n;
    }
    glUniform4fv(p.blobPos, p.blobs, glm::value_ptr(pos[0]));
    glUniform4fv(p.blobAxes, p.blobs, glm::value_ptr(axes[0]));
    glUniform2fv(p.blobParams, p.blobs, glm::value_ptr(params[0]));
  }
}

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
    glUniform2f(p.fog, s.fogStart, 1.0f / std::max(s.fogEnd - s.fogStart, 1e-3f));
  }
  if (p.textured) glUniform1i(p.tex, 0);
  if (p.lit) {
    const FrameLights& L = lights_;
    glUniform3fv(p.ambient, 1, glm::value_ptr(L.ambient));
    glUniform3fv(p.sunDir, 1, glm::value_ptr(L.sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(L.sunColor));
  }
  if (p.glow) glUniform1f(p.time, static_cast<float>(Time::unscaledTime()));
}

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
  SDL_GL_MakeCurrent(window_, context_);
  frame_ = FrameStats{};
  clearPending_ = true;
  SweepCaches();
}

// The whole back buffer starts black unless the first camera covers it all and paints every
// pixel itself (a sky or its own colour): a software rasteriser pays for a colour clear with a
// pass over the whole buffer.
void GlBackend::ClearFrame(const Camera* first) {
  if (!clearPending_) return;
  clearPending_ = false;
  bool full = first && first->rect.x <= 0 && first->rect.y <= 0 && first->rect.x + first->rect.z >= 1 &&
              first->rect.y + first->rect.w >= 1;
  bool paintsAll = full && (first->clearFlags == CameraClearFlags::Skybox ||
                            first->clearFlags == CameraClearFlags::SolidColor);
  glViewport(0, 0, drawableW_, drawableH_);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(paintsAll ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlBackend::DrawMeshItem(const DrawItem& it, const WorldProgram& p) {
  GpuMesh& g = Upload(it.meshRef);
  if (g.indexCount == 0) return;
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(it.model));
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
  glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(nm));
  // A mirrored model (negative scale) turns its triangles round.
  glFrontFace(glm::determinant(glm::mat3(it.model)) < 0 ? GL_CCW : GL_CW);
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  ++frame_.drawCalls;
  frame_.triangles += g.indexCount / 3;
}

void GlBackend::DrawPieces(const DrawItem& it, const Material& m, const Camera& cam, const Mat4& viewProj,
                           RenderSystem& rs) {
  glEnable(GL_SCISSOR_TEST);
  for (uint32_t k = it.firstPiece; k < it.firstPiece + it.pieces; ++k) {
    const DrawPiece& pc = pieces_[k];
    const WorldProgram& p = *pc.program;
    SetFrameUniforms(p, cam, viewProj, rs);
    BindMaterial(p, m);
    SetDrawLights(p, it, pc.mask);
    glScissor(pc.rect.x0, pc.rect.y0, pc.rect.x1 - pc.rect.x0, pc.rect.y1 - pc.rect.y0);
    DrawMeshItem(it, p);
  }
  glDisable(GL_SCISSOR_TEST);
}

void GlBackend::DrawParticles(const DrawItem& it, const Camera& cam, const Mat4& viewProj, RenderSystem& rs) {
  ParticleSystem& ps = *it.particles;
  const auto& parts = ps.particles();
  if (parts.empty()) return;
  auto* psr = dynamic_cast<ParticleSystemRenderer*>(it.renderer);
  Material* mat = it.material;
  const WorldProgram* prog = it.program;
  bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
  const Mat4& toWorld = ps.transform().localToWorldMatrix();
  auto lifeT = [](const Particle& p) { return std::clamp(p.age / p.lifetime, 0.0f, 1.0f); };
  auto colorOf = [&ps](const Particle& p, float t) {
    Color e = ps.endColorMultiplier;
    Color m{1 + (e.r - 1) * t, 1 + (e.g - 1) * t, 1 + (e.b - 1) * t, 1 + (e.a - 1) * t};
    return Mul(p.color, m);
  };
  auto sizeOf = [&ps](const Particle& p, float t) { return p.size * (1 + (ps.endSizeMultiplier - 1) * t); };

  if (psr && psr->renderMode == ParticleRenderMode::Mesh && psr->mesh) {
    const WorldProgram& ip = *ProgramFor(mat ? mat->shader().get() : nullptr, true);
    SetFrameUniforms(ip, cam, viewProj, rs);
    if (mat) BindMaterial(ip, *mat);
    instances_.clear();
    Quat rot = ps.transform().rotation();
    for (const Particle& p : parts) {
      float t = lifeT(p);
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
    Vec3 r = (right * std::cos(a) + up * std::sin(a)) * h;
    Vec3 u = (up * std::cos(a) - right * std::sin(a)) * h;
    Color c = colorOf(p, t);
    uint8_t col[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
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
  glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(id));
  glm::mat3 nid(1.0f);
  glUniformMatrix3fv(prog->normalMat, 1, GL_FALSE, glm::value_ptr(nid));
  glBindVertexArray(streamVao_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboard_.size() * sizeof(GpuVertex)), billboard_.data(),
               GL_STREAM_DRAW);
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

void GlBackend::DrawSky(const Camera& cam, const Mat4& viewProj, RenderSystem& rs) {
  const RenderSettings& s = rs.settings;
  bool dome = !cam.orthographic;
  const SkyProgram& p = dome ? skyDome_ : skyFlat_;
  glUseProgram(p.id);
  if (dome) {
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
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  if (dome) {
    glBindVertexArray(skyVao_);
    glDrawElements(GL_TRIANGLES, skyIndices_, GL_UNSIGNED_SHORT, nullptr);
    frame_.triangles += skyIndices_ / 3;
  } else {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    frame_.triangles += 1;
  }
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ++frame_.drawCalls;
}

void GlBackend::DrawCamera(RenderSystem& rs, Camera& cam, const std::vector<Renderer*>& visible) {
  ClearFrame(&cam);
  int vx = static_cast<int>(std::lround(cam.rect.x * static_cast<float>(drawableW_)));
  int vy = static_cast<int>(std::lround(cam.rect.y * static_cast<float>(drawableH_)));
  int vw = std::max(1, static_cast<int>(std::lround(cam.rect.z * static_cast<float>(drawableW_))));
  int vh = std::max(1, static_cast<int>(std::lround(cam.rect.w * static_cast<float>(drawableH_))));
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  if (cam.clearFlags == CameraClearFlags::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (cam.clearFlags != CameraClearFlags::Nothing) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  ++cameraPass_;
  CollectLights(rs, cam);
  Mat4 viewProj = cam.viewProjectionMatrix();
  Vec3 camPos = cam.transform().position();
  viewProj_ = viewProj;
  viewport_ = {vx, vy, vx + vw, vy + vh};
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
        DrawItem it;
        it.material = m;
        it.mesh = f->sharedMesh.get();
        it.meshRef = f->sharedMesh;
        it.model = model;
        it.distance = dist;
        it.queue = s ? s->renderQueue() : 2000;
        it.renderer = r;
        it.particles = nullptr;
        ChooseLights(it, wb, KindOf(s), m && m->mainTexture);
        if (!it.program) return;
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
      DrawItem it;
      it.program = Program(s ? s->kind() : Shader::Kind::ParticleAlpha, false, 0, 0, true, fogOn_);
      it.material = m;
      it.mesh = nullptr;
      it.model = Mat4(1.0f);
      it.distance = math::Distance(camPos, pr->bounds().center);
      it.queue = 3000;
      it.renderer = r;
      it.particles = ps;
      if (it.program) transparent_.push_back(std::move(it));
    }
  }
  // Particle systems without a renderer of their own draw as soft billboards.
  Frustum fr = cam.frustum();
  for (ParticleSystem* ps : rs.particleSystems()) {
    if (ps->particleCount() == 0 || ps->GetComponent<ParticleSystemRenderer>()) continue;
    Bounds b = ps->bounds();
    if (!fr.Intersects(b)) continue;
    DrawItem it;
    it.program = Program(Shader::Kind::ParticleAlpha, false, 0, 0, true, fogOn_);
    it.material = nullptr;
    it.mesh = nullptr;
    it.model = Mat4(1.0f);
    it.distance = math::Distance(camPos, b.center);
    it.queue = 3000;
    it.renderer = nullptr;
    it.particles = ps;
    if (it.program) transparent_.push_back(std::move(it));
  }

  // Front to back, so that what is hidden behind a nearer draw fails the depth test before its
  // fragment shader runs (the rasteriser's early depth test); the state sort only breaks ties.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.program != b.program) return a.program < b.program;
    return a.material < b.material;
  });
  // Back to front; equal distances keep the order they were gathered in.
  for (std::size_t i = 0; i < transparent_.size(); ++i) transparent_[i].order = static_cast<uint32_t>(i);
  std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
  });

  ApplyBlend(BlendMode::Opaque);
  const WorldProgram* bound = nullptr;
  const Material* boundMat = nullptr;
  for (const DrawItem& it : opaque_) {
    if (it.pieces) {
      DrawPieces(it, it.material ? *it.material : fallback_, cam, viewProj, rs);
      bound = nullptr;
      continue;
    }
    if (it.program != bound) {
      SetFrameUniforms(*it.program, cam, viewProj, rs);
      bound = it.program;
      boundMat = nullptr;
    }
    const Material* m = it.material ? it.material : &fallback_;
    if (m != boundMat) {
      BindMaterial(*it.program, *m);
      boundMat = m;
    }
    SetDrawLights(*it.program, it);
    DrawMeshItem(it, *it.program);
  }
  glFrontFace(GL_CW);
  if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(cam, viewProj, rs);

  for (const DrawItem& it : transparent_) {
    const Shader* s = it.material ? it.material->shader().get() : nullptr;
    ApplyBlend(s ? s->blend() : BlendMode::AlphaBlend);
    if (it.particles) {
      DrawParticles(it, cam, viewProj, rs);
      continue;
    }
    if (it.pieces) {
      DrawPieces(it, *it.material, cam, viewProj, rs);
      continue;
    }
    SetFrameUniforms(*it.program, cam, viewProj, rs);
    BindMaterial(*it.program, *it.material);
    SetDrawLights(*it.program, it);
    DrawMeshItem(it, *it.program);
  }
  glFrontFace(GL_CW);
  ApplyBlend(BlendMode::Opaque);
}

// ---- UI -------------------------------------------------------------------------------------

void GlBackend::UiSetTexture(GLuint tex, bool alpha) {
  if (tex == uiBoundTex_ && alpha == uiBoundAlpha_) return;
  UiFlush();
  uiBoundTex_ = tex;
  uiBoundAlpha_ = alpha;
}

void GlBackend::UiQuad(Vec2 a, Vec2 b, Vec2 ua, Vec2 ub, Color c) {
  uint8_t col[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  UiVertex v[4] = {{{a.x, a.y}, {ua.x, ua.y}, {}},
                   {{a.x, b.y}, {ua.x, ub.y}, {}},
                   {{b.x, b.y}, {ub.x, ub.y}, {}},
                   {{b.x, a.y}, {ub.x, ua.y}, {}}};
  for (auto& x : v) std::copy_n(col, 4, x.color);
  for (int k : {0, 1, 2, 0, 2, 3}) ui_.push_back(v[k]);
}

void GlBackend::UiFlush() {
  if (ui_.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, uiBoundTex_);
  glUniform1i(uiAlpha_, uiBoundAlpha_ ? 1 : 0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)), ui_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_.size()));
  ++frame_.drawCalls;
  frame_.triangles += static_cast<int64_t>(ui_.size() / 3);
  frame_.uiQuads += static_cast<int>(ui_.size() / 6);
  ui_.clear();
}

std::shared_ptr<Texture> GlBackend::SpriteTexture(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  std::shared_ptr<Texture> t;
  try {
    t = Engine::Get().assets().Load<Texture>(name);
  } catch (const DataError& e) {
    Log::Error("Sprite \"" + name + "\" not found: " + e.problem());
  }
  sprites_[name] = t;
  return t;
}

void GlBackend::DrawOverlay(RenderSystem&) {
  ClearFrame(nullptr);
  EventSystem& ev = EventSystem::Get();
  ev.CollectDrawList(graphics_);
  if (graphics_.empty()) return;
  glViewport(0, 0, drawableW_, drawableH_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram_);
  glBindSampler(0, uiSampler_);
  glUniform2f(uiScreen_, static_cast<float>(drawableW_), static_cast<float>(drawableH_));
  glUniform1i(uiTex_, 0);
  uiBoundTex_ = whiteTex_;
  uiBoundAlpha_ = false;
  for (Graphic* g : graphics_) {
    RectTransform* rt = g->rectTransform();
    if (!rt) continue;
    ScreenRect r = rt->screenRect();
    Color c = g->color;
    // A button tints the graphic on its own entity (pressed, disabled).
    if (const Button* b = g->GetComponent<Button>()) c = Mul(c, b->currentTint());
    if (c.a <= 0.0f) continue;
    if (auto* img = dynamic_cast<Image*>(g)) {
      auto t = img->sprite.empty() ? nullptr : SpriteTexture(img->sprite);
      Vec2 a = r.min, bmax = r.max();
      if (t && img->preserveAspect && t->height() > 0 && r.size.y > 0) {
        float ta = static_cast<float>(t->width()) / static_cast<float>(t->height());
        float ra = r.size.x / r.size.y;
        Vec2 size = ta > ra ? Vec2(r.size.x, r.size.x / ta) : Vec2(r.size.y * ta, r.size.y);
        a = r.center() - size * 0.5f;
        bmax = a + size;
      }
      UiSetTexture(t ? TextureId(t) : whiteTex_, false);
      if (t && t->sliceBorder > 0 && !img->preserveAspect) {
        // Nine-slice: corners keep their size (shrunk only when the rect is too small for them).
        float bx = std::min(static_cast<float>(t->sliceBorder), (bmax.x - a.x) * 0.5f);
        float by = std::min(static_cast<float>(t->sliceBorder), (bmax.y - a.y) * 0.5f);
        float ux = static_cast<float>(t->sliceBorder) / static_cast<float>(t->width());
        float uy = static_cast<float>(t->sliceBorder) / static_cast<float>(t->height());
        float xs[4] = {a.x, a.x + bx, bmax.x - bx, bmax.x}, ys[4] = {a.y, a.y + by, bmax.y - by, bmax.y};
        float us[4] = {0, ux, 1 - ux, 1}, vs[4] = {0, uy, 1 - uy, 1};
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
              UiQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
      } else {
        UiQuad(a, bmax, {0, 0}, {1, 1}, c);
      }
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      if (text->text.empty()) continue;
      Canvas* canvas = rt->canvas();
      float scale = canvas ? canvas->scaleFactor() : 1.0f;
      int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale)));
      glyphs_.clear();
      font_.Layout(text->text, px, r, text->alignment, glyphs_);
      if (font_.version() != fontVersion_) {
        // New glyphs: the quads queued so far use the old atlas image, so draw them first.
        UiFlush();
        glBindTexture(GL_TEXTURE_2D, fontTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, font_.pixels().data());
        fontVersion_ = font_.version();
      }
      UiSetTexture(fontTex_, true);
      for (const GlyphQuad& q : glyphs_) UiQuad(q.min, q.max, q.uvMin, q.uvMax, c);
    }
  }
  UiFlush();
  glBindSampler(0, 0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void GlBackend::EndFrame(RenderSystem&, FrameStats& stats) {
  int visible = stats.renderersVisible;
  stats = frame_;
  stats.renderersVisible = visible;
}

bool GlBackend::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = drawableW_;
  height = drawableH_;
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL reads bottom row first; images are stored top row first.
  std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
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

// ---- events -------------------------------------------------------------------------------

int GlBackend::FingerIndex(SDL_FingerID id, bool create) {
  for (auto& [fid, idx] : fingers_)
    if (fid == id) return idx;
  if (!create) return -1;
  int idx = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [idx](const auto& f) { return f.second == idx; })) ++idx;
  fingers_.emplace_back(id, idx);
  return idx;
}

bool GlBackend::PumpEvents() {
  InputSystem& in = Engine::Get().GetSystem<InputSystem>();
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  float sx = static_cast<float>(drawableW_) / static_cast<float>(std::max(winW, 1));
  float sy = static_cast<float>(drawableH_) / static_cast<float>(std::max(winH, 1));
  auto toScreen = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(drawableH_) - static_cast<float>(y) * sy);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          UpdateDrawableSize();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          in.ReleaseAll();  // keys let go while another window had focus must not stay held
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                     (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          SetFullscreen(!fullscreen_);
          break;
        }
        in.FeedKey(KeyFromScancode(e.key.keysym.scancode), down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers
        in.FeedMouseMove(toScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) break;
        in.FeedMouseMove(toScreen(e.button.x, e.button.y));
        in.FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        in.FeedMouseWheel(e.wheel.preciseY);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vec2 p(e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
        int idx = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (idx < 0) break;
        TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                        : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
        in.FeedTouch(idx, p, ph);
        if (e.type == SDL_FINGERUP)
          std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          pads_.push_back(c);
          in.FeedGamepadConnected(true);
          Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&](SDL_GameController* c) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
          SDL_GameControllerClose(c);
          return true;
        });
        if (pads_.empty()) in.FeedGamepadConnected(false);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        GamepadButton gb;
        if (PadButtonFromSdl(e.cbutton.button, gb)) in.FeedGamepadButton(gb, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX: in.FeedGamepadAxis(GamepadAxis::LeftX, v); break;
          case SDL_CONTROLLER_AXIS_LEFTY: in.FeedGamepadAxis(GamepadAxis::LeftY, -v); break;  // ours is y up
          case SDL_CONTROLLER_AXIS_RIGHTX: in.FeedGamepadAxis(GamepadAxis::RightX, v); break;
          case SDL_CONTROLLER_AXIS_RIGHTY: in.FeedGamepadAxis(GamepadAxis::RightY, -v); break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.FeedGamepadAxis(GamepadAxis::LeftTrigger, v); break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.FeedGamepadAxis(GamepadAxis::RightTrigger, v); break;
          default: break;
        }
        break;
      }
      default: break;
    }
  }
  return !quit_;
}

void GlBackend::Present(int targetFrameRate) {
  SDL_GL_SwapWindow(window_);
  if (targetFrameRate <= 0) return;
  // Hold the game's frame rate even where vsync is refused or runs faster.
  uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t period = freq / static_cast<uint64_t>(targetFrameRate);
  uint64_t deadline = lastPresent_ + period;
  uint64_t now = SDL_GetPerformanceCounter();
  if (now < deadline) {
    uint64_t waitMs = (deadline - now) * 1000 / freq;
    if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
    while (SDL_GetPerformanceCounter() < deadline) {
    }
    lastPresent_ = deadline;
  } else {
    // Late by more than a frame: start counting again rather than rushing to catch up.
    lastPresent_ = now - deadline > period ? now : deadline;
  }
}

}  // namespace

std::unique_ptr<RenderBackend> MakeGlBackend(const WindowOptions& options) {
  auto b = std::make_unique<GlBackend>();
  if (!b->Init(options)) return nullptr;
  return b;
}

}  // namespace gw
