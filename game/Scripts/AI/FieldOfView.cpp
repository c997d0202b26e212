// Field-of-view sensing.
#include "Scripts/AI/FieldOfView.h"

#include <cmath>

#include "Scripts/PlayerController/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/Queries.h"

using namespace hf;

HF_DEFINE_COMPONENT(FieldOfView, Component)

void FieldOfView::Describe(TypeBuilder<FieldOfView>& t) {
    t.HF_FIELD(target)
        .Doc("what the eye watches for, usually the player")
        .HF_FIELD(range, {0, 100000})
        .Doc("how far the eye sees, metres")
        .HF_FIELD(angle, {0, 360})
        .Doc("full opening of the view cone, degrees")
        .HF_FIELD(obstacleMask)
        .Doc("layers that hide the target from the eye")
        .HF_FIELD(Seen)
        .Doc("the target is in sight now");
}

void FieldOfView::OnStart() {
    if (target) return;
    if (auto* player = scene().FindComponent<PlayerController>()) target = &player->gameObject();
}

void FieldOfView::OnFrame() {
    const bool was = Seen;
    CheckFieldOfView();
    if (Seen == was) return;
    Trace& trace = engine().trace();
    if (trace.enabled()) trace.Emit("sight", TracedObject(gameObject(), {{"seen", Seen}}));
}

void FieldOfView::CheckFieldOfView() {
    const GameObject* t = target.get();
    // Without a target (no player in the scene) there is nothing to see.
    if (!t) {
        Seen = false;
        return;
    }
    const Vec3 eye = transform().position();
    const Vec3 offset = t->transform().position() - eye;
    const float distance = glm::length(offset);
    if (distance > range) {  // exactly at range is inside
        Seen = false;
        return;
    }
    const Vec3 direction = distance > 0.00001f ? offset / distance : Vec3(0);
    float a = 0;
    if (direction != Vec3(0)) {
        const float cosine = std::clamp(glm::dot(direction, transform().forward()), -1.0f, 1.0f);
        a = glm::degrees(std::acos(cosine));
    }
    if (a > angle * 0.5f) {  // exactly on the cone's edge is inside
        Seen = false;
        return;
    }
    // The ray reaches the target's pivot: any masked collider in between hides it, the
    // target's own colliders included.
    RaycastHit hit;
    Seen = !Physics::Raycast(eye, direction, distance, hit, obstacleMask.bits);
}
