#pragma once
// GLSL 3.30 sources of the built-in shaders (internal to the GL backend). The world shader is
// compiled in variants by prepending defines: LIT, GLOW, ADDITIVE, INSTANCED, TEX (the material
// has a texture), FOG (some of the draw lies beyond the fog's start), and for lit ones NPOINT
// (point lights reaching the object) and NBLOB (blob shadows reaching it). The counts are
// constants because loops with a uniform bound cost about as much as the rest of the shader on
// a software rasteriser, where every fragment instruction is paid for each pixel; for the same
// reason the per-light terms come in precomputed (reciprocal ranges, the blob's axes already
// scaled) and use inversesqrt rather than length and divisions.
namespace gw::glsl {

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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
#ifdef INSTANCED
  mat4 M = iModel;
  vNormal = mat3(iModel) * aNormal;
  vColor = aColor * iColor * uColor;
#else
  mat4 M = uModel;
  vNormal = uNormalMat * aNormal;
  vColor = aColor * uColor;
#endif
  vec4 w = M * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vUV = aUV * uUV.xy + uUV.zw;
  gl_Position = uViewProj * w;
}
)";

inline constexpr const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
#ifdef TEX
uniform sampler2D uTex;
#endif
uniform vec3 uCamPos;
#ifdef FOG
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start)
#endif
#ifdef LIT
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#if NPOINT > 0
uniform vec4 uPointPos[NPOINT];    // xyz, 1 / range
uniform vec3 uPointColor[NPOINT];
#endif
#if NBLOB > 0
uniform vec4 uBlobPos[NBLOB];     // xyz, 1 / max distance below
uniform vec4 uBlobAxes[NBLOB];    // xz to the ellipse's unit disc: across (xy), along (zw)
uniform vec2 uBlobParams[NBLOB];  // strength, height above the origin still shaded
#endif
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
#ifdef LIT
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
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

// The view direction through a far-plane point, un-normalised, is linear across the screen
// (h.xyz - camPos * h.w for h = invViewProj * ndc), so the vertices can compute it.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 h = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = h.xyz - uCamPos * h.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
  float y = vDir.y * inversesqrt(dot(vDir, vDir));
  float up = sqrt(max(y, 0.0));
  float down = min(-y * 4.0, 1.0);
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, up) : mix(uHorizon, uGround, down);
  fragColor = vec4(c, 1.0);
}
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
