// Day and night.
#include "Scripts/Sky/DayNightCycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderSettings.h"

using namespace hf;

HF_DEFINE_COMPONENT(DayNightCycle, Component)

void DayNightCycle::Describe(TypeBuilder<DayNightCycle>& t) {
    t.HF_FIELD(DayFogColor)
        .Doc("the fog colour by day")
        .HF_FIELD(NightFogColor)
        .Doc("the fog colour by night")
        .HF_FIELD(DayTargetSkyBoxExposure, {0, 1e6})
        .Doc("the sky's brightness by day")
        .HF_FIELD(NightTargetSkyBoxExposure, {0, 1e6})
        .Doc("the sky's brightness by night")
        .HF_FIELD(DayFogDestiny, {0, 1e6})
        .Doc("the fog's thickness by day")
        .HF_FIELD(NightFogDestiny, {0, 1e6})
        .Doc("the fog's thickness by night")
        .HF_FIELD(Day)
        .Doc("whether the blend heads for day")
        .HF_FIELD(transitionSpeed, {0, 1e6})
        .Doc("share of the remaining gap closed per second")
        .HF_FIELD(targetFogColor)
        .Doc("the fog colour the blend approaches now")
        .HF_FIELD(targetExposure)
        .Doc("the sky brightness the blend approaches now")
        .HF_FIELD(targetFogDestiny)
        .Doc("the fog thickness the blend approaches now")
        .HF_OP(DayTime)
        .Doc("turns the blend toward day")
        .HF_OP(NightTime)
        .Doc("turns the blend toward night");
}

namespace {

constexpr const char* kExposure = "_Exposure";

// current + (target - current) * t, landing on the target itself once t reaches 1 or once the
// step is too small to change a float (a geometric approach would otherwise hover a few float
// steps short of it for good). At t = 0 nothing moves.
float approach(float current, float target, float t) {
    if (t <= 0) return current;
    const float next = current + (target - current) * t;
    return t >= 1 || next == current ? target : next;
}

}  // namespace

void DayNightCycle::OnStart() {
    // The sky material is the engine's one sky, reached through Sky by its property name.
    if (Day)
        DayTime();
    else
        NightTime();
}

void DayNightCycle::DayTime() {
    Day = true;
    targetFogColor = DayFogColor;
    targetExposure = DayTargetSkyBoxExposure;
    targetFogDestiny = DayFogDestiny;
}

void DayNightCycle::NightTime() {
    Day = false;
    targetFogColor = NightFogColor;
    targetExposure = NightTargetSkyBoxExposure;
    targetFogDestiny = NightFogDestiny;
}

void DayNightCycle::OnFrame() {
    const float t = std::clamp(transitionSpeed * engine().time().deltaTime, 0.0f, 1.0f);
    Engine& eng = engine();
    const RenderSettings& now = RenderSettings::Of(eng);
    const Vec4 c = now.fogColor;
    Fog::SetColor(eng, {approach(c.x, targetFogColor.x, t), approach(c.y, targetFogColor.y, t),
                        approach(c.z, targetFogColor.z, t), approach(c.w, targetFogColor.w, t)});
    Sky::SetSkyFloat(eng, kExposure, approach(Sky::GetSkyFloat(eng, kExposure), targetExposure, t));
    Fog::SetDensity(eng, approach(now.fogDensity, targetFogDestiny, t));
}
