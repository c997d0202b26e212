// Per-scene bake settings.
#include "engine/nav/NavSettings.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace hf {

// Exposes the bake settings as a component with an editable range for each field, hands them to
// the bake as plain numbers, and brings the scene's navigation world into being on attach.
HF_DEFINE_COMPONENT(NavSettings, ::hf::Component)

void NavSettings::Describe(TypeBuilder<NavSettings>& t) {
    t.HF_FIELD(agentRadius, {0, 10}).Doc("space kept clear of walls, metres");
    t.HF_FIELD(agentHeight, {0.05, 20}).Doc("clearance needed under ceilings, metres");
    t.HF_FIELD(maxClimb, {0, 10}).Doc("highest step walked up or down, metres");
    t.HF_FIELD(maxSlope, {0, 89}).Doc("steepest walkable ground, degrees");
    t.HF_FIELD(cellSize, {0.02, 5}).Doc("horizontal grid of the bake, metres");
    t.HF_FIELD(cellHeight, {0.01, 5}).Doc("vertical grid of the bake, metres");
}

NavBakeSettings NavSettings::values() const {
    // Filled by position: all six are floats, so an order differing from NavBakeSettings would
    // still compile.
    return {agentRadius, agentHeight, maxClimb, maxSlope, cellSize, cellHeight};
}

void NavSettings::EngineAttach() {
    scene().System<NavWorld>();
}

}  // namespace hf
