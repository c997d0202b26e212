// The eye of an enemy or a wandering character: whether its target (the player) is within
// range, inside its view cone and not hidden behind an obstacle. Recomputed every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Layers.h"

class FieldOfView : public hf::Component {
    HF_COMPONENT(FieldOfView)
public:
    static void Describe(hf::TypeBuilder<FieldOfView>& t);

    hf::Ref<hf::GameObject> target;  // the player when left empty
    float range = 10;
    float angle = 45;  // full opening of the cone, degrees
    hf::LayerMask obstacleMask;
    bool Seen = false;

    void OnStart() override;
    void OnFrame() override;
    void CheckFieldOfView();
};
