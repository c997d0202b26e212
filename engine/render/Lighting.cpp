// Fog, sky material properties and the scene component that sets them.
#include "engine/render/Lighting.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderSettings.h"

namespace hf {

namespace {

// Changes the engine-wide fog and sky values and traces real changes. The single-value fog setters
// fill in the other values from RenderSettings and go through Fog::Set, which cleans the input,
// compares, stores and then traces; SetSkyFloat follows the same order for the exposure.
// SceneLighting pushes its fields into those settings when created, and its density and exposure
// operations copy the accepted value back into the component.
constexpr const char* kExposure = "_Exposure";

// Reads the values back from RenderSettings, so it has to run after they are stored.
void traceFog(Engine& engine) {
    Trace& trace = engine.trace();
    if (!trace.enabled()) return;
    const RenderSettings& s = RenderSettings::Of(engine);
    // A fog blending into the night changes every frame: traced where it starts and settles.
    trace.EmitGliding(
        "fog", "fog",
        {{"enabled", s.fog}, {"color", Codec<Vec4>::write(s.fogColor)}, {"density", s.fogDensity}});
}

bool finite(Vec4 c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w);
}

}  // namespace

// ---- Fog ----

void Fog::Set(Engine& engine, bool on, Vec4 color, float density) {
    RenderSettings& s = RenderSettings::Of(engine);
    // Bad input is replaced part by part: a NaN colour with density 0.5 keeps the old colour but
    // still applies the switch and the density.
    if (!finite(color)) color = s.fogColor;
    density = std::isfinite(density) ? std::max(0.0f, density) : s.fogDensity;
    // Compared after the clean-up, so a density of -1 while the stored one is 0 counts as no
    // change and leaves no trace.
    if (s.fog == on && s.fogColor == color && s.fogDensity == density) return;
    s.fog = on;
    s.fogColor = color;
    s.fogDensity = density;
    traceFog(engine);
}

void Fog::SetEnabled(Engine& engine, bool on) {
    const RenderSettings& s = RenderSettings::Of(engine);
    Set(engine, on, s.fogColor, s.fogDensity);
}
void Fog::SetColor(Engine& engine, Vec4 color) {
    const RenderSettings& s = RenderSettings::Of(engine);
    Set(engine, s.fog, color, s.fogDensity);
}
void Fog::SetDensity(Engine& engine, float density) {
    const RenderSettings& s = RenderSettings::Of(engine);
    Set(engine, s.fog, s.fogColor, density);
}
void Fog::SetEnabled(bool on) {
    SetEnabled(Engine::Current(), on);
}
void Fog::SetColor(Vec4 color) {
    SetColor(Engine::Current(), color);
}
void Fog::SetDensity(float density) {
    SetDensity(Engine::Current(), density);
}
bool Fog::enabled() {
    return RenderSettings::Of(Engine::Current()).fog;
}
Vec4 Fog::color() {
    return RenderSettings::Of(Engine::Current()).fogColor;
}
float Fog::density() {
    return RenderSettings::Of(Engine::Current()).fogDensity;
}

// ---- Sky ----

bool Sky::HasSkyFloat(const std::string& name) {
    return name == kExposure;
}

void Sky::SetSkyFloat(Engine& engine, const std::string& name, float value) {
    if (!HasSkyFloat(name)) {
        // The set is static, so an unknown name is reported once per process, whichever engine
        // asks, and a hook that repeats the call does not flood the log.
        static std::set<std::string> reported;
        if (reported.insert(name).second)
            Log::Content("the sky material has no float property \"" + name +
                         "\" (it has _Exposure)");
        return;
    }
    if (!std::isfinite(value)) return;
    value = std::max(0.0f, value);
    float& exposure = RenderSettings::Of(engine).skyExposure;
    // Setting the same exposure each frame stays silent in the trace; -1 is already 0 by this
    // point.
    if (exposure == value) return;
    exposure = value;
    Trace& trace = engine.trace();
    if (trace.enabled())
        trace.EmitGliding("sky " + name, "sky", {{"name", name}, {"value", value}});
}

float Sky::GetSkyFloat(Engine& engine, const std::string& name) {
    // Reading an unknown name gives 0 without a log entry; only the setter reports it.
    if (!HasSkyFloat(name)) return 0;
    return RenderSettings::Of(engine).skyExposure;
}

void Sky::SetSkyFloat(const std::string& name, float value) {
    SetSkyFloat(Engine::Current(), name, value);
}
float Sky::GetSkyFloat(const std::string& name) {
    return GetSkyFloat(Engine::Current(), name);
}

// ---- SceneLighting ----

HF_DEFINE_COMPONENT(SceneLighting, ::hf::Component)

void SceneLighting::Describe(TypeBuilder<SceneLighting>& t) {
    t.HF_FIELD(fog)
        .Doc("whether the scene has fog")
        .HF_FIELD(fogColor)
        .Doc("colour of the fog")
        .HF_FIELD(fogDensity, {0, 1e6})
        .Doc("thickness of the fog")
        .HF_FIELD(skyExposure, {0, 1e6})
        .Doc("brightness of the sky, 0 and above")
        .HF_FIELD(skyColor, {0, 1e3})
        .Doc("colour of the sky behind everything (times its brightness)")
        .HF_OP(SetFog)
        .Doc("turns the fog on or off")
        .HF_OP(SetFogDensity)
        .Doc("sets the thickness of the fog")
        .HF_OP(SetSkyExposure)
        .Doc("sets the brightness of the sky");
}

// The settings outlive scenes, so the values left by an earlier scene are overwritten here. The
// sky colour is stored directly, without a trace or a finite check.
void SceneLighting::OnCreate() {
    Fog::Set(engine(), fog, fogColor, fogDensity);
    Sky::SetSkyFloat(engine(), kExposure, skyExposure);
    RenderSettings::Of(engine()).skyColor = skyColor;
}

void SceneLighting::SetFog(bool on) {
    fog = on;
    Fog::SetEnabled(engine(), on);
}

void SceneLighting::SetFogDensity(float density) {
    Fog::SetDensity(engine(), density);
    // Reads back what was accepted, so field and engine agree: -2 leaves 0 in both, and NaN leaves
    // the engine's previous density in both.
    fogDensity = RenderSettings::Of(engine()).fogDensity;
}

void SceneLighting::SetSkyExposure(float exposure) {
    Sky::SetSkyFloat(engine(), kExposure, exposure);
    // As with the density, the field takes the clamped value, or the unchanged engine value when
    // the input was not finite.
    skyExposure = RenderSettings::Of(engine()).skyExposure;
}

}  // namespace hf
