// The engine-wide presentation settings.
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/render/Lighting.h"
#include "engine/render/Quality.h"

namespace hf {

// Gives access to the engine's one set of presentation settings, changes its quality level, resets
// the fog and sky when scenes change, and writes the state to the dump. The reset goes through Fog
// and Sky so that it is traced like other changes.
RenderSettings& RenderSettings::Of(Engine& engine) {
    return engine.Service<RenderSettings>();
}

void RenderSettings::SetQualityLevel(int level) {
    level = std::clamp(level, 0, kQualityLevelCount - 1);
    if (level == qualityLevel) return;
    qualityLevel = level;
    Trace& trace = engine_.trace();
    if (trace.enabled())
        trace.Emit("quality", {{"level", level}, {"name", kQualityLevels[level].name}});
}

void RenderSettings::SceneChanging() {
    // A fresh object carries the defaults of the member initialisers, so they are not repeated
    // here. qualityLevel is not copied back and so outlives the scene.
    const RenderSettings defaults(engine_);
    Fog::Set(engine_, defaults.fog, defaults.fogColor, defaults.fogDensity);
    Sky::SetSkyFloat(engine_, "_Exposure", defaults.skyExposure);
    skyColor = defaults.skyColor;
}

void RenderSettings::Dump(nlohmann::json& dump) const {
    nlohmann::json& eng = dump["engine"];
    eng["qualityLevel"] = qualityLevel;
    // qualityLevel is a public field that can be set without SetQualityLevel, so the lookup clamps
    // it again.
    const QualitySettings& q = QualityFor(qualityLevel);
    eng["qualityName"] = q.name;
    eng["quality"] = {{"renderScale", q.renderScale},
                      {"shadowMapSize", q.shadowMapSize},
                      {"msaaSamples", q.msaaSamples}};
    eng["fog"] = {
        {"enabled", fog}, {"color", Codec<Vec4>::write(fogColor)}, {"density", fogDensity}};
    eng["skyExposure"] = skyExposure;
}

}  // namespace hf
