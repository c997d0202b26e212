// The look ray: what the player looks at, cast straight ahead on every physics step. Every
// interaction reads HitObject instead of casting rays of its own.
#pragma once

#include "engine/core/Component.h"

class RayCaster : public hf::Component {
    HF_COMPONENT(RayCaster)
public:
    static void Describe(hf::TypeBuilder<RayCaster>& t);

    // Never empty once started: TempCollider stands for "nothing".
    hf::Ref<hf::GameObject> HitObject;
    hf::Ref<hf::GameObject> TempCollider;
    float Distance = 3;

    void OnStart() override;
    void OnPhysicsStep() override;
    // A look ray that starts switched off.
    void Check(hf::CheckReport& report) const override;

    // What a thing the player uses by looking at it relies on: a look ray in the scene, and a
    // solid collider on its own object, off layer 6 (which the ray passes through).
    static void CheckLookTarget(const hf::Component& target, hf::CheckReport& report);
};
