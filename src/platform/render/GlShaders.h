#pragma once
// GLSL 3.30 sources of the built-in shaders (internal to the GL backend). The world shader is
// compiled in variants by prepending defines: LIT, GLOW, ADDITIVE, INSTANCED, TEX (the material
// has a texture), FOG (some of the draw lies beyond the fog's start), and for lit ones NPOINT
// (point lights reaching the object) and NBLOB (blob shadows reaching it).
// Everything here is shaped by a software rasteriser, where each fragment instruction and each
// interpolated value is paid for at every pixel: the counts are constants (loops with a uniform
// bound cost about as much as the rest of the shader), the sun and ambient light are summed per
// vertex (exact on flat faces, whose normal is the same at every corner), a fragment gets the
// world position and normal only when a point light, a blob or the glow needs them, the
// per-light terms come in precomputed (reciprocal ranges, the blob's axes already scaled) and
// inversesqrt stands in for length and divisions.
namespace gw::glsl {

inline constexpr const char* kWorldCommon = R"(
#if defined(LIT) && (NPOINT > 0 || NBLOB > 0 || defined(GLOW))
#define PIXEL_LIGHT
#endif
#if defined(PIXEL_LIGHT) || defined(FOG)
#define WORLD_POS
#endif
)";

inline constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
#ifdef INSTANCED
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
#endif
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform vec4 uUV;
uniform vec4 uColor;
#ifdef LIT
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
#ifdef WORLD_POS
out vec3 vWorld;
#endif
#ifdef PIXEL_LIGHT
out vec3 vNormal;
out vec3 vLight;  // ambient and sun
#endif
#ifdef TEX
out vec2 vUV;
#endif
out vec4 vColor;  // vertex colour × material colour (× ambient and sun, without PIXEL_LIGHT)
void main() {
#ifdef INSTANCED
  mat4 M = iModel;
  vec3 normal = mat3(iModel) * aNormal;
  vColor = aColor * iColor * uColor;
#else
  mat4 M = uModel;
  vec3 normal = uNormalMat * aNormal;
  vColor = aColor * uColor;
#endif
#ifdef LIT
  vec3 n = normalize(normal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
#ifdef PIXEL_LIGHT
  vNormal = n;
  vLight = light;
#else
  vColor.rgb *= light;
#endif
#endif
  vec4 w = M * vec4(aPos, 1.0);
#ifdef WORLD_POS
  vWorld = w.xyz;
#endif
#ifdef TEX
  vUV = aUV * uUV.xy + uUV.zw;
#endif
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kWorldFragment = R"(
#ifdef WORLD_POS
in vec3 vWorld;
#endif
#ifdef PIXEL_LIGHT
in vec3 vNormal;
in vec3 vLight;
#endif
#ifdef TEX
in vec2 vUV;
uniform sampler2D uTex;
#endif
in vec4 vColor;
out vec4 fragColor;
uniform vec3 uCamPos;
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start)
#endif
#if NPOINT > 0
uniform vec4 uPointPos[NPOINT];    // xyz, 1 / range
uniform vec3 uPointColor[NPOINT];
#endif
#if NBLOB > 0
uniform vec4 uBlobPos[NBLOB];     // xyz, 1 / max distance below
uniform vec4 uBlobAxes[NBLOB];    // xz to the ellipse's unit disc: across (xy), along (zw)
uniform vec2 uBlobParams[NBLOB];  // strength, height above the origin still shaded
#endif
#ifdef GLOW
uniform vec4 uGlowColor;
uniform float uTime;
#endif
void main() {
#ifdef TEX
  vec4 c = texture(uTex, vUV) * vColor;
#else
  vec4 c = vColor;
#endif
#ifdef PIXEL_LIGHT
  vec3 n = normalize(vNormal);
  vec3 light = vLight;
#if NPOINT > 0
  for (int i = 0; i < NPOINT; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float inv = inversesqrt(max(dot(d, d), 1e-8));
    float att = clamp(1.0 - dot(d, d) * inv * uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i] * (att * att * max(dot(n, d) * inv, 0.0));
  }
#endif
#if NBLOB > 0
  // Only faces looking up take the shadow; outside the ellipse or the band every factor is 0.
  float up = n.y > 0.5 ? 1.0 : 0.0;
  float shade = 1.0;
  for (int i = 0; i < NBLOB; ++i) {
    vec3 rel = vWorld - uBlobPos[i].xyz;
    float below = -rel.y;
    vec2 q = vec2(dot(rel.xz, uBlobAxes[i].xy), dot(rel.xz, uBlobAxes[i].zw));
    // Fades out toward the top of the allowed band, so the entity's own upper faces stay clean.
    float fade = max(1.0 - dot(q, q), 0.0) * clamp(1.0 - below * uBlobPos[i].w, 0.0, 1.0) *
                 clamp((below + uBlobParams[i].y) * 4.0, 0.0, 1.0);
    shade *= 1.0 - up * uBlobParams[i].x * smoothstep(0.0, 0.6, fade);
  }
  light *= shade;
#endif
  c.rgb *= light;
#ifdef GLOW
  vec3 v = normalize(uCamPos - vWorld);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 2.0);
  c.rgb += uGlowColor.rgb * (0.3 + rim) * (0.75 + 0.25 * sin(uTime * 4.0));
#endif
#endif
#ifdef FOG
  vec3 e = vWorld - uCamPos;
  float fogF = clamp((dot(e, e) * inversesqrt(max(dot(e, e), 1e-8)) - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef ADDITIVE
  c.rgb *= 1.0 - fogF;
#else
  c.rgb = mix(c.rgb, uFogColor, fogF);
#endif
#endif
  fragColor = c;
}
)";

// The sky's colour for a view direction of height y (unit length): the horizon colour blends
// to the top colour by sqrt(y) above it and to the ground colour within y > -0.25 below it.
inline constexpr const char* kSkyCommon = R"(
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
vec3 SkyColor(float y) {
  float up = sqrt(max(y, 0.0));
  float down = min(-y * 4.0, 1.0);
  return y > 0.0 ? mix(uHorizon, uTop, up) : mix(uHorizon, uGround, down);
}
)";

// With DOME (perspective cameras) the sky is a sphere of directions round the camera at the far
// plane whose rings of constant height carry the colour, so a pixel only interpolates it: the
// per-pixel gradient costs as much as the rest of the frame's sky on a software rasteriser.
// Without it (orthographic cameras) one triangle covers the screen and each pixel takes the
// colour of its view direction; the direction through a far-plane point, un-normalised, is
// linear across the screen (h.xyz - camPos * h.w for h = invViewProj * ndc).
inline constexpr const char* kSkyVertex = R"(
#ifdef DOME
layout(location = 0) in vec3 aDir;
uniform mat4 uSkyViewProj;  // projection × the view's rotation
out vec3 vColor;
void main() {
  vColor = SkyColor(aDir.y);
  gl_Position = (uSkyViewProj * vec4(aDir, 1.0)).xyww;
}
#else
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 h = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = h.xyz - uCamPos * h.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
#endif
)";

inline constexpr const char* kSkyFragment = R"(
out vec4 fragColor;
#ifdef DOME
in vec3 vColor;
void main() { fragColor = vec4(vColor, 1.0); }
#else
in vec3 vDir;
void main() { fragColor = vec4(SkyColor(vDir.y * inversesqrt(dot(vDir, vDir))), 1.0); }
#endif
)";

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uAlphaTex;
void main() {
  vec4 t = texture(uTex, vUV);
  if (uAlphaTex == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  fragColor = t * vColor;
}
)";

}  // namespace gw::glsl
