#pragma once
// GLSL 3.30 sources of the built-in shaders (internal to the GL backend). The world shader is
// compiled in variants by prepending defines: LIT, GLOW, ADDITIVE, INSTANCED.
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
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
#ifdef INSTANCED
  mat4 M = iModel;
  vNormal = mat3(iModel) * aNormal;
  vColor = aColor * iColor;
#else
  mat4 M = uModel;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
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
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, 1 / (end - start), on
#ifdef LIT
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];    // xyz, range
uniform vec3 uPointColor[4];
uniform int uBlobCount;
uniform vec4 uBlobPos[4];     // xyz, max distance below
uniform vec4 uBlobShape[4];   // forward xz, 1 / half width, 1 / half length
uniform vec2 uBlobParams[4];  // strength, height above the origin still shaded
#endif
#ifdef GLOW
uniform vec4 uGlowColor;
uniform float uTime;
#endif
void main() {
  vec4 c = texture(uTex, vUV) * uColor * vColor;
#ifdef LIT
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i] * (att * att) * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  float shade = 1.0;
  if (n.y > 0.5) {
    for (int i = 0; i < uBlobCount; ++i) {
      vec3 rel = vWorld - uBlobPos[i].xyz;
      float below = -rel.y;
      vec2 f = uBlobShape[i].xy;
      vec2 r = vec2(f.y, -f.x);
      vec2 q = vec2(dot(rel.xz, r) * uBlobShape[i].z, dot(rel.xz, f) * uBlobShape[i].w);
      float d2 = dot(q, q);
      if (d2 < 1.0 && below < uBlobPos[i].w) {
        // Fades out toward the top of the allowed band, so the entity's own upper faces stay clean.
        float fade = (1.0 - d2) * (1.0 - clamp(below / uBlobPos[i].w, 0.0, 1.0)) *
                     clamp((below + uBlobParams[i].y) * 4.0, 0.0, 1.0);
        shade *= 1.0 - uBlobParams[i].x * smoothstep(0.0, 0.6, fade);
      }
    }
  }
  c.rgb *= light * shade;
#ifdef GLOW
  vec3 v = normalize(uCamPos - vWorld);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 2.0);
  c.rgb += uGlowColor.rgb * (0.3 + rim) * (0.75 + 0.25 * sin(uTime * 4.0));
#endif
#endif
  float fogF = uFog.z * clamp((length(vWorld - uCamPos) - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef ADDITIVE
  c.rgb *= 1.0 - fogF;
#else
  c.rgb = mix(c.rgb, uFogColor, fogF);
#endif
  fragColor = c;
}
)";

inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w - uCamPos);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uGround, pow(-y, 0.4));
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
