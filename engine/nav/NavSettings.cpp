// Per-scene bake settings.
#include "engine/nav/NavSettings.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace hf {

HF_DEFINE_COMPONENT(NavSettings, ::hf::Component)

void NavSettings::Describe(TypeBuilder<NavSettings>& t) {
    t.Field("agentRadius", &NavSettings::agentRadius, {0, 10});
    t.Field("agentHeight", &NavSettings::agentHeight, {0.05, 20});
    t.Field("maxClimb", &NavSettings::maxClimb, {0, 10});
    t.Field("maxSlope", &NavSettings::maxSlope, {0, 89});
    t.Field("cellSize", &NavSettings::cellSize, {0.02, 5});
    t.Field("cellHeight", &NavSettings::cellHeight, {0.01, 5});
}

NavBakeSettings NavSettings::values() const {
    return {agentRadius, agentHeight, maxClimb, maxSlope, cellSize, cellHeight};
}

void NavSettings::EngineAttach() {
    scene().System<NavWorld>();
}

}  // namespace hf
