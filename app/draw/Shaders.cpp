// The renderer's shader sources.
#include "app/draw/Shaders.h"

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
    vUv = aUv;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Lights: position.w is the type (0 directional, 1 point, 2 spot); direction.w the cosine of
// half the spot cone; color.w the range.
const char* kSceneFragment = R"(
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
                float c = dot(-toLight, uLightDirection[i].xyz);
                float edge = uLightDirection[i].w;
                fade *= smoothstep(edge, edge + (1.0 - edge) * 0.25, c);
                if (i == uShadowLight) fade *= shadowFactor();
            }
        }
        light += uLightColor[i].rgb * (fade * max(dot(n, toLight), 0.0));
    }
    vec3 color = base.rgb * light + uEmission;
    float distance = length(vWorld - uEye);
    float f = exp(-(uFog.w * distance) * (uFog.w * distance));
    fragColor = vec4(mix(uFog.rgb, color, f), base.a);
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

const char* kDepthFragment = R"(
void main() {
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

}  // namespace

const ProgramSource kSceneProgram{"scene", kSceneVertex, kSceneFragment};
const ProgramSource kDepthProgram{"shadow depth", kDepthVertex, kDepthFragment};
const ProgramSource kParticleProgram{"particles", kParticleVertex, kParticleFragment};
const ProgramSource kPresentProgram{"present", kPresentVertex, kPresentFragment};

}  // namespace hf
