// The look ray.
#include "Scripts/PlayerController/RayCaster.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"

using namespace hf;

// Keeps HitObject up to date for the components that read it: each physics step casts one ray
// along this object's forward axis and stores the object hit, or TempCollider on a miss. A change
// of target is also written to the trace. Separately, the static CheckLookTarget lets other
// components report why the ray could never name their object.
HF_DEFINE_COMPONENT(RayCaster, Component)

void RayCaster::Describe(TypeBuilder<RayCaster>& t) {
    t.HF_FIELD(HitObject)
        .Doc("what the player looks at now")
        .HF_FIELD(TempCollider)
        .Doc("the object that stands for nothing looked at")
        .HF_FIELD(Distance, {0, 1000})
        .Doc("how far the look ray reaches, metres");
}

namespace {
// "look": the look ray came to rest on something else. TempCollider stands for nothing, so it
// is written as null.
void traceTarget(const RayCaster& ray, const GameObject* before) {
    // Compares objects, not hit points, so sliding the view across one object emits nothing.
    const GameObject* now = ray.HitObject.get();
    if (now == before) return;
    Trace& trace = ray.engine().trace();
    if (!trace.enabled()) return;
    const bool nothing = !now || now == ray.TempCollider.get();
    trace.Emit("look",
               TracedObject(ray.gameObject(), {{"target", nothing ? nlohmann::json(nullptr)
                                                                  : nlohmann::json(now->path())}}));
}
}  // namespace

void RayCaster::OnStart() {
    HitObject = TempCollider;
}

void RayCaster::OnPhysicsStep() {
    // Layer 6 never stops the look ray: things on it can be seen through to a button behind.
    constexpr std::uint32_t kMask = ~(1u << Layers::kLookThrough);
    // Taken before the cast overwrites HitObject, since traceTarget needs both the old and the new
    // target.
    const GameObject* before = HitObject.get();
    RaycastHit hit;
    // Clearing bit 6 makes the mask 0xFFFFFFBF, so the other 31 layers still stop the ray.
    if (Physics::Raycast(transform().position(), transform().forward(), Distance, hit, kMask))
        HitObject = hit.gameObject;
    else
        HitObject = TempCollider;
    traceTarget(*this, before);
}

// The findings add up: an object on layer 6 with no collider gets a report for each.
void RayCaster::CheckLookTarget(const Component& target, CheckReport& report) {
    if (!target.scene().FindComponent<RayCaster>(true))
        report.Add(target, "ray", "no RayCaster in the scene: it can never be looked at");
    const GameObject& object = target.gameObject();
    if (object.layer == Layers::kLookThrough)
        report.Add(target, "layer",
                   "the object is on layer 6, which the look ray passes through: it can never "
                   "be looked at");
    bool solid = false;
    // One collider that is not a trigger is enough. Triggers count only while queriesHitTriggers
    // is on, so a lone trigger box with it off leaves solid false.
    for (const auto& c : object.components())
        if (c->typeInfo().IsA(Collider::StaticType()))
            solid = solid || !static_cast<const Collider&>(*c).isTrigger ||
                    PhysicsSettings::queriesHitTriggers;
    if (solid) return;
    // The ray names the object its collider sits on: one on a child names the child.
    const Component* below = nullptr;
    // Keeps the first collider found in child order; it serves only to make the report more
    // precise.
    for (const GameObject* child : object.children())
        if (!below) below = child->GetComponentInChildren(Collider::StaticType());
    if (below)
        report.Add(target, "",
                   "no solid Collider on this object but one on \"" + below->gameObject().path() +
                       "\": the look ray names that child, never this object");
    else
        report.Add(target, "", "no solid Collider on this object: the look ray never names it");
}

void RayCaster::Check(CheckReport& report) const {
    // Templates are exempt; only objects placed in the scene are reported for starting inactive.
    if (!gameObject().isTemplate() && !gameObject().activeInHierarchy())
        report.Add(*this, "",
                   "the object starts inactive: until it is switched on nothing can be pressed, "
                   "thrown or looked at");
}
