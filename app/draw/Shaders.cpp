// The renderer's shader sources.
#include "app/draw/Shaders.h"

#include <string>

namespace hf {

namespace {

const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
// The texture's repeats by the face's size in the world (TileScale in MeshData.h).
uniform vec4 uTile;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
#ifdef SKINNED
    mat4 skin = skinMatrix();
    vec4 world = uModel * (skin * vec4(aPosition, 1.0));
    vNormal = uNormalMatrix * (mat3(skin) * aNormal);
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
#endif
    vWorld = world.xyz;
    vec2 uv = aUv;
    if (uTile.w > 1.5) {
        uv *= uTile.xy;
    } else if (uTile.w > 0.5) {
        vec3 axis = abs(aNormal);
        uv *= axis.x > 0.5 ? uTile.yz : (axis.y > 0.5 ? uTile.zx : uTile.xy);
    }
    vUv = uv;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// The screen's finish, shared by the surfaces and the sky: a vignette toward the corners and a
// film grain that moves every frame, strongest in the dark. uPost: 1 / target width,
// 1 / target height, vignette, grain.
const char* kFinish = R"(
uniform vec4 uPost;
uniform float uSeed;
vec3 finish(vec3 c) {
    vec2 uv = gl_FragCoord.xy * uPost.xy;
    vec2 extent = vec2(0.5 * uPost.y / uPost.x, 0.5);
    float r = length((uv - 0.5) * 2.0 * extent) / length(extent);
    c *= 1.0 - uPost.z * smoothstep(0.55, 1.0, r);
    vec2 p = floor(gl_FragCoord.xy) + vec2(uSeed, uSeed * 0.37);
    float n = fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    float luma = clamp(dot(c, vec3(0.2126, 0.7152, 0.0722)), 0.0, 1.0);
    return c + n * uPost.w * (1.0 - 0.6 * luma);
}
)";

// Lights: position.w is the type (0 directional, 1 point, 2 spot); direction.w the cosine of
// half the spot cone; color.w the range.
const char* kSceneFragmentBody = R"(
#define MAX_LIGHTS 8
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec4 uFog;
uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];
uniform vec4 uLightDirection[MAX_LIGHTS];
uniform vec4 uLightColor[MAX_LIGHTS];
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

// One tap: the shadow map compares with linear filtering, which blends the four nearest texels.
float shadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (vShadow.w <= 0.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    return textureLod(uShadowMap, vec3(p.xy, p.z - 0.0015), 0.0);
}

// The light falling on a surface keeps its level up to the knee, then bends over toward 1: a
// wall close in the torch's beam shows its own colour and grain instead of turning into a white
// disc, and the beam still reaches the far floor at full strength. The surface's colour
// multiplies the result, so its detail survives.
vec3 shoulder(vec3 x) {
    const float knee = 0.7;
    const float ceiling = 1.0;
    vec3 t = max(x - knee, 0.0) / (ceiling - knee);
    return mix(x, knee + (ceiling - knee) * t / (1.0 + t), step(knee, x));
}

void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient;
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= uLightCount) break;
        vec4 pos = uLightPosition[i];
        vec3 toLight;
        float fade = 1.0;
        if (pos.w < 0.5) {
            toLight = -uLightDirection[i].xyz;
        } else {
            vec3 d = pos.xyz - vWorld;
            float dist = length(d);
            toLight = d / max(dist, 1e-4);
            float k = clamp(1.0 - dist / uLightColor[i].w, 0.0, 1.0);
            fade = k * k;
            if (pos.w > 1.5) {
                // A beam a little brighter along its axis that dims over the outer part of the
                // cone to nothing at its edge, so it has no hard rim: r is about the angle off
                // the axis as a share of the half cone.
                float c = dot(-toLight, uLightDirection[i].xyz);
                float edge = uLightDirection[i].w;
                float r2 = max(1.0 - c, 0.0) / max(1.0 - edge, 1e-5);
                fade *= smoothstep(edge, edge + (1.0 - edge) * 0.4, c) * (1.0 - 0.25 * r2);
                if (i == uShadowLight) fade *= shadowFactor();
            }
        }
        light += uLightColor[i].rgb * (fade * max(dot(n, toLight), 0.0));
    }
    vec3 color = base.rgb * shoulder(light) + uEmission;
    float distance = length(vWorld - uEye);
    float f = exp(-(uFog.w * distance) * (uFog.w * distance));
    fragColor = vec4(finish(mix(uFog.rgb, color, f)), base.a);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelViewProjection;
void main() {
#ifdef SKINNED
    gl_Position = uModelViewProjection * (skinMatrix() * vec4(aPosition, 1.0));
#else
    gl_Position = uModelViewProjection * vec4(aPosition, 1.0);
#endif
}
)";

// Empty because the fixed pipeline writes the depth by itself; there is no colour output.
const char* kDepthFragment = R"(
void main() {
}
)";

// The sky, one triangle over the screen at the far depth, drawn where nothing opaque was: a
// gradient from the horizon to the zenith, and by night stars and the moon's glow, seen through
// the fog, which is thick toward the horizon and thinner overhead.
// The far plane's point under each corner, in the world, before the divide: it varies linearly
// over the screen, so each pixel's divide gives its own exactly.
const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// uMoon: the direction toward the moon, w the night's share (0 by day, 1 at full night).
const char* kSkyFragmentBody = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec4 uMoon;
uniform vec4 uFog;
out vec4 fragColor;
float hash(vec3 p) {
    return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uEye);
    float up = dir.y;
    vec3 c = mix(uHorizon, uZenith, smoothstep(0.0, 0.7, up));
    float night = uMoon.w;
    if (night > 0.0 && up > 0.0) {
        // A few stars: one in a small share of the cells of a grid around the eye.
        vec3 g = dir * 160.0;
        vec3 cell = floor(g);
        float h = hash(cell);
        if (h > 0.993) {
            vec3 at = cell + 0.5 + (vec3(hash(cell + 1.7), hash(cell + 3.1), hash(cell + 5.3)) - 0.5) * 0.5;
            float s = 1.0 - smoothstep(0.05, 0.3, length(g - at));
            c += vec3(0.75, 0.8, 1.0) * s * night * (0.4 + 0.6 * (h - 0.993) / 0.007) *
                 smoothstep(0.02, 0.3, up);
        }
    }
    float m = max(dot(dir, uMoon.xyz), 0.0);
    c += vec3(0.5, 0.56, 0.68) * (0.1 * pow(m, 16.0) + 0.3 * pow(m, 400.0)) * night;
    c += vec3(0.85, 0.85, 0.78) * smoothstep(0.99955, 0.9997, m) * night;
    // The fog lies in a layer near the ground: a ray leaves it sooner the higher it looks.
    float depth = uFog.w * 12.0 / max(up, 0.012);
    c = mix(uFog.rgb, c, exp(-depth * depth));
    fragColor = vec4(finish(c), 1.0);
}
)";

// One triangle covering the screen, its texture coordinates 0 to 1 across the visible part.
const char* kPresentVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Alpha is forced to 1, since surfaces and particles write their own alpha and it must not reach
// the window.
const char* kPresentFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uPicture, vUv).rgb, 1.0);
}
)";

// Particles rise from the effect's object and fade, each on its own phase of a cycle of
// `uDuration`; a stopped burst (uLoop 0) shows only its first cycle.
const char* kParticleVertex = R"(
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uTime;
uniform float uDuration;
uniform float uLoop;
uniform float uCount;
out vec2 vCorner;
out float vAlpha;
float hash(float n) {
    return fract(sin(n * 12.9898) * 43758.5453);
}
void main() {
    int corner = gl_VertexID;
    vec2 c = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : -1.0,
                  corner >= 2 && corner <= 4 ? 1.0 : -1.0);
    float id = float(gl_InstanceID);
    float phase = id / uCount;
    float age = uTime / uDuration + phase;
    float cycle = floor(age);
    float t = age - cycle;
    bool shown = uLoop > 0.5 || (cycle < 1.0 && age >= phase);
    float seed = id + cycle * 17.0;
    vec3 spread = vec3(hash(seed) - 0.5, 0.0, hash(seed + 3.1) - 0.5) * 0.6;
    vec3 pos = uCenter + spread * (0.3 + t) + vec3(0.0, t * 1.2, 0.0);
    float size = 0.05 + 0.05 * hash(seed + 7.7);
    vCorner = c;
    vAlpha = shown ? (1.0 - t) : 0.0;
    gl_Position = uViewProjection * vec4(pos + (uRight * c.x + uUp * c.y) * size, 1.0);
}
)";

// vCorner runs from -1 to 1 across the quad, so r is the squared distance from its centre. Beyond
// 1 the pixel is dropped, which cuts the square to a disc; halfway out r is 0.25 and three
// quarters of the opacity remain. Hidden particles are still drawn as quads and vanish here
// through their zero vAlpha.
const char* kParticleFragment = R"(
in vec2 vCorner;
in float vAlpha;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0 || vAlpha <= 0.0) discard;
    fragColor = vec4(uColor.rgb, uColor.a * vAlpha * (1.0 - r));
}
)";

// The finish goes in front of the fragment bodies that call it.
const std::string kSceneFragment = std::string(kFinish) + kSceneFragmentBody;
const std::string kSkyFragment = std::string(kFinish) + kSkyFragmentBody;

}  // namespace

const ProgramSource kSceneProgram{"scene", kSceneVertex, kSceneFragment.c_str()};
const ProgramSource kDepthProgram{"shadow depth", kDepthVertex, kDepthFragment};
const ProgramSource kParticleProgram{"particles", kParticleVertex, kParticleFragment};
const ProgramSource kPresentProgram{"present", kPresentVertex, kPresentFragment};
const ProgramSource kSkyProgram{"sky", kSkyVertex, kSkyFragment.c_str()};

}  // namespace hf
