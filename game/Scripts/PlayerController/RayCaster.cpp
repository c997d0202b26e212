// The look ray.
#include "Scripts/PlayerController/RayCaster.h"

#include "engine/core/Check.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"

using namespace hf;

HF_DEFINE_COMPONENT(RayCaster, Component)

void RayCaster::Describe(TypeBuilder<RayCaster>& t) {
    t.HF_FIELD(HitObject).HF_FIELD(TempCollider).HF_FIELD(Distance, {0, 1000});
}

void RayCaster::OnStart() {
    HitObject = TempCollider;
}

void RayCaster::OnPhysicsStep() {
    // Layer 6 never stops the look ray: things on it can be seen through to a button behind.
    constexpr std::uint32_t kMask = ~(1u << Layers::kLookThrough);
    RaycastHit hit;
    if (Physics::Raycast(transform().position(), transform().forward(), Distance, hit, kMask))
        HitObject = hit.gameObject;
    else
        HitObject = TempCollider;
}

void RayCaster::CheckLookTarget(const Component& target, CheckReport& report) {
    if (!target.scene().FindComponent<RayCaster>(true))
        report.Add(target, "ray", "no RayCaster in the scene: it can never be looked at");
    const GameObject& object = target.gameObject();
    if (object.layer == Layers::kLookThrough)
        report.Add(target, "layer",
                   "the object is on layer 6, which the look ray passes through: it can never "
                   "be looked at");
    bool solid = false;
    for (const auto& c : object.components())
        if (c->typeInfo().IsA(Collider::StaticType()))
            solid = solid || !static_cast<const Collider&>(*c).isTrigger ||
                    PhysicsSettings::queriesHitTriggers;
    if (!solid)
        report.Add(target, "", "no solid Collider on this object: the look ray never names it");
}
