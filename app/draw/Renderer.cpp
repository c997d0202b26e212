// The scene's drawing: a shadow pass from the torch, the lit and fogged surfaces from the main
// camera into a target sized by the quality level, the particles on top, then the target
// scaled onto the window.
#include "app/draw/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <vector>

#include "app/draw/GpuResources.h"
#include "app/draw/MeshData.h"
#include "app/draw/ModelFile.h"
#include "app/draw/Shaders.h"
#include "app/draw/Skinning.h"
#include "app/draw/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/View.h"

namespace hf {

namespace {

// Each playing effect draws this many instances of a six-vertex quad, and the same number goes to
// the shader as uCount. The instanced draw and the uniform must agree, so both read this constant.
constexpr int kParticlesPerEffect = 32;
constexpr Vec4 kParticleColor{1.0f, 0.85f, 0.6f, 0.7f};
constexpr float kAmbientShare = 0.25f;  // of the sky's light that reaches every surface

// Uniform locations of sceneProgram. Init fills this by position, so the order of the members must
// match the order of its lookups; a member added in the middle shifts all those after it.
struct SceneUniforms {
    GLint model, normalMatrix, viewProjection, shadowMatrix, color, emission, texture, ambient, eye,
        fog, lightCount, lightPosition, lightDirection, lightColor, shadowLight, shadowMap, tile,
        post, seed;
};

struct SkyUniforms {
    GLint inverseViewProjection, eye, horizon, zenith, moon, fog, post, seed;
};

struct DepthUniforms {
    GLint modelViewProjection;
};

struct ParticleUniforms {
    GLint viewProjection, center, right, up, time, duration, loop, count, color;
};

// One mesh to draw this frame. Its pointers are borrowed: the mesh from State's primitives or
// files, the renderer from the scene, so an item is good only until the scene changes or the next
// collect.
struct DrawItem {
    const GpuMesh* mesh;
    GLuint texture;
    const MeshRenderer* renderer;
    float distance;  // from the eye to the shape's centre
};

// A light with its sort key: -2 for the shadow caster, -1 for directional lights, otherwise the
// distance from the eye, which is never below zero.
struct LightItem {
    const Light* light;
    float order;  // lower first
};

}  // namespace

// Holds the GL objects, the caches of loaded files and the lists of the current frame. Draw has
// collect fill the lists first; drawShadow, drawSurfaces and drawParticles then read them.
// Destroying a State frees no GL object by its own code, so Shutdown releases them before it
// resets state_.
struct Renderer::State {
    std::string contentDir;
    GLuint sceneProgram = 0, depthProgram = 0, particleProgram = 0, presentProgram = 0,
           skyProgram = 0;
    SceneUniforms su{};
    SkyUniforms ku{};
    DepthUniforms du{};
    ParticleUniforms pu{};
    std::array<GpuMesh, 6> primitives{};
    // Keyed by the path as the renderer gives it, without contentDir. A std::map keeps its
    // elements in place when others are added, so the mesh pointers in DrawItem stay good while
    // collect loads further files.
    std::map<std::string, GpuMesh, std::less<>> files;
    std::map<std::string, GLuint, std::less<>> textures;
    // Stands in for a missing image. Entries of `textures` whose load failed hold this same name,
    // which Shutdown has to allow for.
    GLuint white = 0;
    bool es = false;              // OpenGL ES (WebGL 2 in a browser)
    bool windowHasDepth = false;  // the window's own framebuffer
    // A core profile draws nothing without a bound vertex array, so the sky, the particles and the
    // final screen triangle bind this empty one.
    GLuint emptyVao = 0;          // particles take no vertex data
    Target target;
    Shadow shadow;
    SkinningPass skinning;
    // Reused every frame so drawing allocates nothing once warm.
    std::vector<DrawItem> opaque, blended;
    std::vector<LightItem> lights;
    std::vector<const ParticleEffect*> particles;
    // Either null or equal to lights[0].light once collect has returned; Draw relies on that when
    // it passes 0 as the shadow light's index.
    const Light* caster = nullptr;  // the shadow-casting light, when it is among `lights`
    std::array<glm::vec4, kMaxLights> lightPosition{}, lightDirection{}, lightColor{};
    RenderCounts counts;
    glm::vec4 post{0};   // the finish: 1 / target width and height, vignette, grain
    unsigned frame = 0;  // moves the grain every frame

    const GpuMesh* meshFor(const MeshRenderer& r);
    GLuint textureFor(const MeshRenderer& r);
    void collect(const Scene& scene, Vec3 eye);
    void drawShadow(const Light& light, glm::mat4& shadowMatrix);
    void drawSurfaces(const CameraView& view, const RenderSettings& settings,
                      const glm::mat4& shadowMatrix, int shadowLight);
    void drawParticles(const CameraView& view);
    void drawSky(const CameraView& view, const RenderSettings& settings);
    // Runs through 61 values from 0 to 780 and then repeats: frame 62 gives 1 * 13 = 13. The
    // remainder keeps the number small however long the game runs.
    float seed() const { return float(frame % 61u) * 13.0f; }
    // Adds one draw call and its triangles to the frame's counts, which Draw resets at its start.
    void tally(long long triangles) {
        ++counts.drawCalls;
        counts.triangles += triangles;
    }
};

// Finds the renderer's mesh, loading a file the first time it is asked for. A missing or
// unreadable file is cached too, so it is not tried again and its message is logged once, not
// every frame.
const GpuMesh* Renderer::State::meshFor(const MeshRenderer& r) {
    // The shape's number is the index into primitives; Init fills the array by the same cast.
    if (r.file.empty()) return &primitives[static_cast<std::size_t>(r.mesh)];
    auto it = files.find(r.file.path);
    if (it != files.end()) return &it->second;
    const std::string path = contentDir + "/" + r.file.path;
    MeshData data;
    ModelRig rig;
    std::string error;
    if (!std::filesystem::exists(path))
        Log::Content("model file \"" + r.file.path + "\" (on " + r.gameObject().path() +
                     ") is missing; it is not drawn");
    else if (!LoadModelFile(path, data, error, &rig))
        Log::Content("model file \"" + r.file.path + "\" (on " + r.gameObject().path() +
                     ") could not be read: " + error);
    // The rig is filed under the same key as the mesh, and only for a file with a skin; the joints
    // and clips of other files are dropped here.
    if (!data.skin.empty()) skinning.AddRig(r.file.path, std::move(rig));
    return &files.emplace(r.file.path, UploadMesh(data)).first->second;
}

// Works like meshFor, but a failed load is cached as the white texture, so the caller always gets
// a name it can bind and the failure is logged once.
GLuint Renderer::State::textureFor(const MeshRenderer& r) {
    if (r.texture.empty()) return white;
    auto it = textures.find(r.texture.path);
    if (it != textures.end()) return it->second;
    const std::string path = contentDir + "/" + r.texture.path;
    GLuint tex = 0;
    std::string error;
    if (!std::filesystem::exists(path))
        Log::Content("texture \"" + r.texture.path + "\" (on " + r.gameObject().path() +
                     ") is missing; the surface keeps its colour");
    else if (!(tex = LoadTextureFile(path, error)))
        Log::Content("texture \"" + r.texture.path + "\" (on " + r.gameObject().path() +
                     ") could not be read: " + error);
    return textures.emplace(r.texture.path, tex ? tex : white).first->second;
}

// Sorts the scene's live, active components into the frame's lists. The lists are cleared but keep
// their capacity. It must run before the drawing methods, since it also decides whether there is a
// shadow caster.
void Renderer::State::collect(const Scene& scene, Vec3 eye) {
    opaque.clear();
    blended.clear();
    lights.clear();
    particles.clear();
    skinning.BeginFrame();
    caster = Light::ShadowCaster(scene);
    for (Component* c : scene.components()) {
        if (!c->alive() || !c->activeAndEnabled()) continue;
        const TypeInfo& type = c->typeInfo();
        // A renderer whose alpha is below 0.999 goes to `blended`, the rest to `opaque`. Only the
        // opaque list is drawn into the shadow map, so a see-through surface casts no shadow.
        if (type.IsA(MeshRenderer::StaticType())) {
            const auto* r = static_cast<const MeshRenderer*>(c);
            const GpuMesh* mesh = meshFor(*r);
            // Drops meshes without indices, so the drawing loops need no check for them.
            if (mesh->count == 0) continue;
            // Column 3 of the model matrix is the object's origin in the world, so distance is
            // measured to that point and not to the nearest surface.
            const float distance = glm::length(Vec3(r->modelMatrix()[3]) - eye);
            // A model that carries its colours as an image draws with it, unless given its own.
            const GLuint texture =
                mesh->palette && r->texture.empty() ? mesh->palette : textureFor(*r);
            (r->color.w < 0.999f ? blended : opaque).push_back({mesh, texture, r, distance});
        } else if (type.IsA(Light::StaticType())) {
            const auto* l = static_cast<const Light*>(c);
            // This can leave out the shadow caster itself when its intensity is zero; the check at
            // the end of collect then clears `caster`.
            if (l->intensity <= 0) continue;
            // The shadow caster first, then directional lights, then the nearest others.
            float order = l == caster ? -2
                          : l->lightType == LightType::Directional
                              ? -1
                              : glm::length(l->transform().position() - eye);
            lights.push_back({l, order});
        } else if (type.IsA(ParticleEffect::StaticType())) {
            const auto* p = static_cast<const ParticleEffect*>(c);
            // An effect with no positive duration is left out, so the particle shader never
            // receives a zero or negative uDuration.
            if (p->isPlaying() && p->duration > 0) particles.push_back(p);
        }
    }
    // Batched by mesh and image; within a batch near to far, so the depth test spares the
    // shading of what lies behind (it counts on a software renderer).
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // Comparing addresses gives no meaningful order, only puts equal meshes side by side, so
        // that drawAll and drawShadow can skip repeated bindings.
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.distance < b.distance;
    });
    // Blended surfaces far to near, so each covers what lies behind it.
    std::sort(blended.begin(), blended.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    std::sort(lights.begin(), lights.end(),
              [](const LightItem& a, const LightItem& b) { return a.order < b.order; });
    // Cutting after the sort drops the farthest lights and keeps the caster and the directional
    // ones in front. The limit is also the size of the three light arrays that drawSurfaces fills.
    if (lights.size() > std::size_t(kMaxLights)) lights.resize(kMaxLights);
    // The caster sorts first whenever it was accepted, so looking at the front element is enough
    // to tell whether it is in the list.
    if (lights.empty() || lights[0].light != caster) caster = nullptr;
}

// Renders the opaque casters' depth as seen from the light and returns, in shadowMatrix, the
// transform from world space to the shadow map. The caller must have sized the map with
// EnsureShadow and enabled depth testing and writing.
void Renderer::State::drawShadow(const Light& light, glm::mat4& shadowMatrix) {
    const Transform& t = light.transform();
    // The near plane grows with the range to keep depth precision, but not below 0.05: a range of
    // 20 would give 0.04 and gets 0.05, a range of 50 gives 0.1.
    const float nearClip = std::max(0.05f, light.range * 0.002f);
    const glm::mat4 lightViewProjection = PerspectiveLH(light.spotAngle, 1, nearClip, light.range) *
                                          ViewFrom(t.position(), t.rotation());
    // Clip space to the shadow map's [0, 1] texture and depth range.
    glm::mat4 bias(0.5f);
    // With 0.5 on the diagonal and 0.5 as the offset, a clip coordinate of -1 lands on 0 and 1
    // lands on 1. The last element must be 1 to leave w unchanged.
    bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1);
    shadowMatrix = bias * lightViewProjection;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow.fbo);
    glViewport(0, 0, shadow.size, shadow.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a surface are drawn, so thin or open meshes block the light from either side
    // and mirrored objects need no change of winding.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep slopes, so that a lit
    // surface does not shadow itself through rounding.
    glPolygonOffset(2, 4);
    glUseProgram(depthProgram);
    const GpuMesh* bound = nullptr;
    for (const DrawItem& item : opaque) {
        if (!item.renderer->castShadows) continue;
        if (item.mesh != bound) glBindVertexArray((bound = item.mesh)->vao);
        const glm::mat4 mvp = lightViewProjection * item.renderer->modelMatrix();
        tally(item.mesh->count / 3);
        // Skinned meshes are handed to the skinning pass with the same matrix. depthProgram is not
        // bound again in this loop, so rigid items that follow rely on DrawShadow leaving it in
        // use.
        if (item.mesh->skinned) {
            skinning.DrawShadow(*item.mesh, *item.renderer, mvp);
            continue;
        }
        glUniformMatrix4fv(du.modelViewProjection, 1, GL_FALSE, glm::value_ptr(mvp));
        glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Sends the frame's values and lights once, then draws the opaque items, the sky and the blended
// items in that order. It reads the lists as collect sorted them, and expects Draw to have set
// `post` and bound and cleared the framebuffer.
void Renderer::State::drawSurfaces(const CameraView& view, const RenderSettings& settings,
                                   const glm::mat4& shadowMatrix, int shadowLight) {
    glUseProgram(sceneProgram);
    const glm::mat4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(su.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(su.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    const Vec3 sky = Vec3(settings.skyColor) * settings.skyExposure;
    const Vec3 ambient = sky * kAmbientShare;
    glUniform3fv(su.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(su.eye, 1, glm::value_ptr(view.position));
    // The density travels in w; zero there stands for fog switched off.
    const glm::vec4 fog(Vec3(settings.fogColor), settings.fog ? settings.fogDensity : 0.0f);
    glUniform4fv(su.fog, 1, glm::value_ptr(fog));
    glUniform4fv(su.post, 1, glm::value_ptr(post));
    glUniform1f(su.seed, seed());

    const int count = static_cast<int>(lights.size());
    for (int i = 0; i < count; ++i) {
        const Light& l = *lights[std::size_t(i)].light;
        const Transform& t = l.transform();
        const float type = l.lightType == LightType::Directional ? 0.0f
                           : l.lightType == LightType::Point     ? 1.0f
                                                                 : 2.0f;
        // The spare w components carry the rest of the light: its type here (0 directional, 1
        // point, 2 anything else), the cosine of half the cone in the direction, and the range in
        // the colour.
        lightPosition[std::size_t(i)] = glm::vec4(t.position(), type);
        // spotAngle is the full cone in degrees: 60 gives a half angle of 30 and a stored cosine
        // of about 0.866.
        const float halfCone = glm::radians(l.spotAngle * 0.5f);
        lightDirection[std::size_t(i)] = glm::vec4(glm::normalize(t.forward()), std::cos(halfCone));
        // Flicker dims the light by its share: intensity 4 with flicker 0.25 gives 3. The clamp
        // keeps the factor between 0 and 1, so the light never turns negative or brighter than its
        // intensity.
        const float flicker = std::clamp(l.flicker, 0.0f, 1.0f);
        lightColor[std::size_t(i)] =
            glm::vec4(Vec3(l.color) * l.intensity * (1 - flicker), l.range);
    }
    glUniform1i(su.lightCount, count);
    // glUniform4fv on the first element uploads the array from its start, so only the `count`
    // entries written this frame are sent.
    if (count > 0) {
        glUniform4fv(su.lightPosition, count, glm::value_ptr(lightPosition[0]));
        glUniform4fv(su.lightDirection, count, glm::value_ptr(lightDirection[0]));
        glUniform4fv(su.lightColor, count, glm::value_ptr(lightColor[0]));
    }
    glUniform1i(su.shadowLight, shadowLight);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.depth);
    // Back to unit 0 after the shadow map went to unit 1: drawAll binds the surface images on
    // whichever unit is active, and Init pointed uTexture at unit 0.
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const GpuMesh* bound = nullptr;
    GLuint boundTexture = 0;
    // Draws a list and binds a vertex array or texture only when it differs from the last one.
    // Those two remembered values live outside the lambda and carry over from the opaque list to
    // the blended one.
    auto drawAll = [&](const std::vector<DrawItem>& items) {
        for (const DrawItem& item : items) {
            if (item.mesh != bound) glBindVertexArray((bound = item.mesh)->vao);
            if (item.texture != boundTexture)
                glBindTexture(GL_TEXTURE_2D, boundTexture = item.texture);
            const MeshRenderer& r = *item.renderer;
            const glm::mat4 model = r.modelMatrix();
            // The inverse transpose keeps normals at right angles to the surface under uneven
            // scaling, where the model matrix itself would tilt them.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            // A mirrored object turns its triangles' winding around.
            glFrontFace(glm::determinant(glm::mat3(model)) < 0 ? GL_CCW : GL_CW);
            glUniformMatrix4fv(su.model, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix3fv(su.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            glUniform4fv(su.color, 1, glm::value_ptr(r.color));
            glUniform3fv(su.emission, 1, glm::value_ptr(r.emission));
            const glm::vec4 tile = TileScale(r.mesh, !r.file.empty(), model, r.tileSize);
            glUniform4fv(su.tile, 1, glm::value_ptr(tile));
            // True only when the image in use is the mesh's own. A renderer that names its own
            // texture replaces it, and the parts are then drawn as not paletted.
            const bool paletted = item.mesh->palette && item.texture == item.mesh->palette;
            if (item.mesh->skinned)
                skinning.DrawSurface(*item.mesh, r, paletted);
            else
                DrawParts(*item.mesh, su.color, r.color, paletted);
            tally(item.mesh->count / 3);
        }
    };
    drawAll(opaque);
    // The sky only where nothing opaque was drawn, and before the see-through surfaces that
    // let it show.
    drawSky(view, settings);
    // drawSky switched programs. Uniform values belong to the program, so the view, fog and light
    // values set above still hold and are not sent again.
    glUseProgram(sceneProgram);
    // drawSky bound the empty vertex array, so the remembered mesh is no longer the bound one.
    // Without this reset, a blended item with the same mesh as the last opaque one would draw from
    // the empty array. The texture needs no reset, as the sky binds none.
    bound = nullptr;
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still tested against the opaque depth but do not write their own,
        // so they cannot hide one another or the particles drawn later.
        glDepthMask(GL_FALSE);
        drawAll(blended);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // drawAll may have left the winding turned for a mirrored object; this puts back the usual
    // clockwise front.
    glFrontFace(GL_CW);
}

// Fills the background with one triangle, with colours worked out from the sky's exposure. It
// reads the sorted lights for the moon, and leaves depth writing on, the test at GL_LESS and
// culling on, as the blended pass expects.
void Renderer::State::drawSky(const CameraView& view, const RenderSettings& settings) {
    const Vec3 base = Vec3(settings.skyColor) * settings.skyExposure;
    // Night comes in as the sky's exposure falls: deep blue-black, stars and the moon.
    const float t = std::clamp((0.45f - settings.skyExposure) / 0.35f, 0.0f, 1.0f);
    // Smooths the change into night: exposure 0.45 or more gives 0 and 0.1 or less gives 1. At
    // 0.3625, t is 0.25 and night is 0.0625 * 2.5, about 0.156.
    const float night = t * t * (3 - 2 * t);
    const Vec3 horizon = glm::mix(base, Vec3(0.035f, 0.045f, 0.085f), night);
    const Vec3 zenith = glm::mix(base * Vec3(0.6f, 0.7f, 0.9f), Vec3(0.004f, 0.006f, 0.02f), night);
    // The moon stands where the first directional light comes from, else high in the south-east.
    Vec3 moon = glm::normalize(Vec3(0.4f, 0.45f, 0.8f));
    for (const LightItem& item : lights)
        if (item.light->lightType == LightType::Directional) {
            // A light's forward points the way it shines, so the opposite direction leads back to
            // where it comes from.
            moon = -glm::normalize(item.light->transform().forward());
            break;
        }
    const glm::mat4 inverse = glm::inverse(view.projection * view.view);
    const glm::vec4 fog(Vec3(settings.fogColor), settings.fog ? settings.fogDensity : 0.0f);
    glUseProgram(skyProgram);
    glUniformMatrix4fv(ku.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(ku.eye, 1, glm::value_ptr(view.position));
    glUniform3fv(ku.horizon, 1, glm::value_ptr(horizon));
    glUniform3fv(ku.zenith, 1, glm::value_ptr(zenith));
    glUniform4fv(ku.moon, 1, glm::value_ptr(glm::vec4(moon, night)));
    glUniform4fv(ku.fog, 1, glm::value_ptr(fog));
    glUniform4fv(ku.post, 1, glm::value_ptr(post));
    glUniform1f(ku.seed, seed());
    glDisable(GL_CULL_FACE);
    // The sky lies at the far distance, which is also the cleared depth. GL_LESS would reject
    // fragments equal to it; GL_LEQUAL lets them through where nothing nearer was drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    tally(1);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

// Draws each collected effect as one instanced call. Only its centre, time, duration and loop flag
// are sent; no particle is stored or updated on this side.
void Renderer::State::drawParticles(const CameraView& view) {
    if (particles.empty()) return;
    glUseProgram(particleProgram);
    const glm::mat4 viewProjection = view.projection * view.view;
    glUniformMatrix4fv(pu.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The view matrix's rows are the camera's axes in the world.
    const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    glUniform3fv(pu.right, 1, glm::value_ptr(right));
    glUniform3fv(pu.up, 1, glm::value_ptr(up));
    glUniform1f(pu.count, float(kParticlesPerEffect));
    glUniform4fv(pu.color, 1, glm::value_ptr(kParticleColor));
    glEnable(GL_BLEND);
    // Adds to the picture instead of covering it. The sum does not depend on drawing order, so
    // particles, unlike the blended surfaces, need no sorting.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    for (const ParticleEffect* p : particles) {
        const Vec3 center = p->transform().position();
        glUniform3fv(pu.center, 1, glm::value_ptr(center));
        glUniform1f(pu.time, p->time());
        glUniform1f(pu.duration, p->duration);
        glUniform1f(pu.loop, p->loop ? 1.0f : 0.0f);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kParticlesPerEffect);
        // Six vertices make two triangles per particle, so an effect counts 2 * 32 = 64 triangles
        // and one draw call.
        tally(2 * kParticlesPerEffect);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

Renderer::Renderer() = default;
Renderer::~Renderer() {
    Shutdown();
}

// Builds all that Draw needs, with the GL context current. It releases an earlier state first, so
// it can be called again. On failure it returns false with `error` set and leaves state_ empty,
// which makes Draw do nothing.
bool Renderer::Init(const std::string& contentDir, std::string& error) {
    Shutdown();
    // OpenGL 3.3 core on desktops, OpenGL ES 3.0 (WebGL 2 in a browser) elsewhere.
    const bool es = !epoxy_is_desktop_gl();
    // epoxy gives the version as ten times the major number plus the minor, so 33 is 3.3 and 30 is
    // 3.0.
    if (epoxy_gl_version() < (es ? 30 : 33)) {
        error = es ? "the drawing needs OpenGL ES 3.0" : "the drawing needs OpenGL 3.3 core";
        return false;
    }
    auto s = std::make_unique<State>();
    s->contentDir = contentDir;
    s->es = es;
    s->sceneProgram = BuildProgram(kSceneProgram, es, error);
    // Each program is built only when the one before it succeeded, so `error` keeps the first
    // failure and presentProgram is non-zero only if all five were built.
    if (s->sceneProgram) s->depthProgram = BuildProgram(kDepthProgram, es, error);
    if (s->depthProgram) s->particleProgram = BuildProgram(kParticleProgram, es, error);
    if (s->particleProgram) s->skyProgram = BuildProgram(kSkyProgram, es, error);
    if (s->skyProgram) s->presentProgram = BuildProgram(kPresentProgram, es, error);
    const bool built =
        s->presentProgram && s->skinning.Init(s->sceneProgram, s->depthProgram, es, error);
    // Handed over before the result is checked, so that on failure Shutdown finds and deletes the
    // programs that were already built.
    state_ = std::move(s);
    if (!built) {
        Shutdown();
        return false;
    }
    State& st = *state_;
    const GLuint sp = st.sceneProgram;
    // A name the linked program does not use gives -1, and GL ignores values set at that location,
    // so an unused uniform needs no special case.
    auto at = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    st.su = {at(sp, "uModel"),
             at(sp, "uNormalMatrix"),
             at(sp, "uViewProjection"),
             at(sp, "uShadowMatrix"),
             at(sp, "uColor"),
             at(sp, "uEmission"),
             at(sp, "uTexture"),
             at(sp, "uAmbient"),
             at(sp, "uEye"),
             at(sp, "uFog"),
             at(sp, "uLightCount"),
             at(sp, "uLightPosition"),
             at(sp, "uLightDirection"),
             at(sp, "uLightColor"),
             at(sp, "uShadowLight"),
             at(sp, "uShadowMap"),
             at(sp, "uTile"),
             at(sp, "uPost"),
             at(sp, "uSeed")};
    const GLuint kp = st.skyProgram;
    st.ku = {at(kp, "uInverseViewProjection"),
             at(kp, "uEye"),
             at(kp, "uHorizon"),
             at(kp, "uZenith"),
             at(kp, "uMoon"),
             at(kp, "uFog"),
             at(kp, "uPost"),
             at(kp, "uSeed")};
    st.du = {at(st.depthProgram, "uModelViewProjection")};
    const GLuint pp = st.particleProgram;
    st.pu = {at(pp, "uViewProjection"), at(pp, "uCenter"),   at(pp, "uRight"), at(pp, "uUp"),
             at(pp, "uTime"),           at(pp, "uDuration"), at(pp, "uLoop"),  at(pp, "uCount"),
             at(pp, "uColor")};
    glUseProgram(st.presentProgram);
    // Sampler units are set once here, because they stay with the program: the picture and the
    // surface image on unit 0, the shadow map on unit 1.
    glUniform1i(at(st.presentProgram, "uPicture"), 0);
    glUseProgram(sp);
    glUniform1i(st.su.texture, 0);
    glUniform1i(st.su.shadowMap, 1);
    glUseProgram(0);
    for (std::size_t i = 0; i < st.primitives.size(); ++i)
        st.primitives[i] = UploadMesh(MakePrimitive(static_cast<MeshShape>(i)));
    st.white = MakeSolidTexture(255, 255, 255, 255);
    glGenVertexArrays(1, &st.emptyVao);
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Asks the window's own framebuffer for its depth bits, which is why 0 is bound just before.
    // Draw may render straight to the window only if there are some.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    st.windowHasDepth = depthBits > 0;
    st.opaque.reserve(256);
    st.blended.reserve(32);
    st.lights.reserve(32);
    st.particles.reserve(16);
    return true;
}

// Draws one frame into the framebuffer bound on entry and leaves that one bound, with the viewport
// covering the window. It does nothing before a successful Init or for an empty window, whose
// height would otherwise divide by zero in the aspect ratio.
void Renderer::Draw(Engine& engine, int width, int height) {
    if (!state_ || width <= 0 || height <= 0) return;
    State& st = *state_;
    st.counts = {};
    const RenderSettings& settings = RenderSettings::Of(engine);
    const QualitySettings& quality = QualityFor(settings.qualityLevel);
    // Read before anything else is bound, since the caller's framebuffer need not be 0.
    GLint windowFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &windowFbo);

    // The sky lies at the far distance, so fog thick enough hides it behind its own colour.
    const Scene* scene = engine.scene();
    const Camera* camera = scene ? Camera::Main(*scene) : nullptr;
    const float farClip = camera ? camera->farClip : 1000.0f;
    const Vec3 sky = Vec3(settings.skyColor) * settings.skyExposure;
    const float fogDepth = settings.fog ? settings.fogDensity * farClip : 0.0f;
    // Without a camera nothing of the world is seen (a menu, the game-over screen): black.
    const Vec3 clear =
        camera ? glm::mix(Vec3(settings.fogColor), sky, std::exp(-fogDepth * fogDepth)) : Vec3(0);

    // Rounded to whole pixels and never below one: 1280 at a scale of 0.75 gives 960, while a
    // width of 1 at 0.3 would round to 0 and become 1.
    const int w = std::max(1, int(std::lround(float(width) * quality.renderScale)));
    const int h = std::max(1, int(std::lround(float(height) * quality.renderScale)));
    // At the window's own size without multisampling the scene goes straight to the window
    // (when it has a depth buffer); otherwise into a target of its own, scaled up afterwards.
    const bool direct = quality.msaaSamples == 0 && w == width && h == height && windowFbo == 0 &&
                        st.windowHasDepth;
    if (!direct) EnsureTarget(st.target, w, h, quality.msaaSamples);
    st.post = glm::vec4(1.0f / float(w), 1.0f / float(h), quality.vignette, quality.filmGrain);
    ++st.frame;
    const GLuint drawFbo = direct ? 0 : st.target.fbo;

    glm::mat4 shadowMatrix(0.0f);
    // -1 tells the shader that no light has a shadow map; it stays so when there is no camera or
    // no caster.
    int shadowLight = -1;
    CameraView view;
    if (camera) {
        // The aspect ratio comes from the window and not from the rounded target size, so the
        // picture keeps its proportions once scaled.
        view = MakeCameraView(*camera, float(width) / float(height));
        st.collect(*scene, view.position);
        if (st.caster) {
            EnsureShadow(st.shadow, quality.shadowMapSize);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            st.drawShadow(*st.caster, shadowMatrix);
            // collect sorts the caster to the front of the lights, so its index is 0.
            shadowLight = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glViewport(0, 0, w, h);
    glClearColor(clear.x, clear.y, clear.z, 1);
    // glClear obeys the depth mask, so writing must be on here or the old depth would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        st.drawSurfaces(view, settings, shadowMatrix, shadowLight);
        st.drawParticles(view);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    if (!direct) {
        // OpenGL ES resolves a multisampled target only into a framebuffer of exactly its
        // format, which the window's need not be: there it always goes through the texture.
        const bool sameSize = w == width && h == height && !st.es;
        // A multisampled target has to be resolved first, and such a blit cannot scale, so both
        // rectangles are w by h. Four samples at window size on the desktop end here; at 960 by
        // 540 for a 1280 by 720 window, the blit goes to the texture and the next step enlarges
        // it.
        if (st.target.samples > 0) {
            // Resolved straight into the window when the sizes agree, else into the texture.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, st.target.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER,
                              sameSize ? GLuint(windowFbo) : st.target.textureFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // Runs when the picture is still in the texture: drawn there without multisampling, or
        // resolved there because the sizes differ or the context is OpenGL ES.
        if (st.target.samples == 0 || !sameSize) {
            // A textured triangle over the screen scales far faster than a filtered blit on a
            // software renderer.
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(windowFbo));
            glViewport(0, 0, width, height);
            glUseProgram(st.presentProgram);
            glBindTexture(GL_TEXTURE_2D, st.target.texture);
            glBindVertexArray(st.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            st.tally(1);
            glBindVertexArray(0);
            glUseProgram(0);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(windowFbo));
    glViewport(0, 0, width, height);
}

// Frees the GL objects and drops the state. Init, its failure path and the destructor all call it,
// so it must bear being called with nothing there.
void Renderer::Shutdown() {
    if (!state_) return;
    State& st = *state_;
    // A lost context has nothing left to delete.
    if (epoxy_gl_version() > 0) {
        for (GpuMesh& m : st.primitives) Release(m);
        for (auto& [name, m] : st.files) Release(m);
        // Failed loads share the white texture, so those entries are passed over and white is
        // deleted once, below.
        for (auto& [name, tex] : st.textures)
            if (tex != st.white) glDeleteTextures(1, &tex);
        if (st.white) glDeleteTextures(1, &st.white);
        if (st.emptyVao) glDeleteVertexArrays(1, &st.emptyVao);
        Release(st.target);
        Release(st.shadow);
        st.skinning.Shutdown();
        if (st.sceneProgram) glDeleteProgram(st.sceneProgram);
        if (st.depthProgram) glDeleteProgram(st.depthProgram);
        if (st.particleProgram) glDeleteProgram(st.particleProgram);
        if (st.skyProgram) glDeleteProgram(st.skyProgram);
        if (st.presentProgram) glDeleteProgram(st.presentProgram);
    }
    state_.reset();
}

// The counts of the latest Draw that got past its opening checks, or zeros when there is no state.
RenderCounts Renderer::lastFrame() const {
    return state_ ? state_->counts : RenderCounts{};
}

// Gives the seconds one frame takes. glFinish waits until GL has completed the work, so the time
// covers the rendering itself and not just the issuing of commands; showing the frame on the
// window is not part of it.
double DrawFrameTimed(Renderer& renderer, Engine& engine, int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    renderer.Draw(engine, width, height);
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace hf
