// The agent size and grid the navigation mesh is baked for; one per scene overrides the
// project defaults (docs/navigation.md).
#pragma once

#include "engine/core/Component.h"

namespace hf {

// The numbers the bake uses. The defaults are the project's: a person-sized agent.
struct NavBakeSettings {
    float agentRadius = 0.4f;  // metres kept clear of walls
    float agentHeight = 1.8f;  // clearance needed under ceilings
    float maxClimb = 0.4f;     // highest step walked up or down
    float maxSlope = 45;       // steepest walkable ground, degrees
    float cellSize = 0.2f;     // horizontal grid of the bake, metres
    float cellHeight = 0.1f;   // vertical grid of the bake, metres
};

class NavSettings : public Component {
    HF_COMPONENT(NavSettings)
public:
    static void Describe(TypeBuilder<NavSettings>& t);

    float agentRadius = NavBakeSettings{}.agentRadius;
    float agentHeight = NavBakeSettings{}.agentHeight;
    float maxClimb = NavBakeSettings{}.maxClimb;
    float maxSlope = NavBakeSettings{}.maxSlope;
    float cellSize = NavBakeSettings{}.cellSize;
    float cellHeight = NavBakeSettings{}.cellHeight;

    NavBakeSettings values() const;
    // The scene's navigation world must exist for the bake to run at load.
    void EngineAttach() override;
};

}  // namespace hf
