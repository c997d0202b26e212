// The look ray.
#include "Scripts/PlayerController/RayCaster.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Queries.h"

using namespace hf;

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
    const GameObject* now = ray.HitObject.get();
    if (now == before) return;
    Trace& trace = ray.engine().trace();
    if (!trace.enabled()) return;
    const bool nothing = !now || now == ray.TempCollider.get();
    trace.Emit("look",
               {{"object", ray.gameObject().path()},
                {"target", nothing ? nlohmann::json(nullptr) : nlohmann::json(now->path())}});
}
}  // namespace

void RayCaster::OnStart() {
    HitObject = TempCollider;
}

void RayCaster::OnPhysicsStep() {
    // Layer 6 never stops the look ray: things on it can be seen through to a button behind.
    constexpr std::uint32_t kMask = ~(1u << Layers::kLookThrough);
    const GameObject* before = HitObject.get();
    RaycastHit hit;
    if (Physics::Raycast(transform().position(), transform().forward(), Distance, hit, kMask))
        HitObject = hit.gameObject;
    else
        HitObject = TempCollider;
    traceTarget(*this, before);
}
