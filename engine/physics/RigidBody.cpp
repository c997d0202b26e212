// The rigid body component: its fields and the calls it forwards to the scene's physics world.
#include "engine/physics/RigidBody.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace hf {

// Keeps the body's settings and last known velocity, and hands the work to the scene's physics
// world between attach and detach; outside that span, position and velocity setters write straight
// to the component.
HF_DEFINE_COMPONENT(RigidBody, ::hf::Component)

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    // Zero is accepted here, but the world simulates with at least 0.0001.
    t.HF_FIELD(mass, {0, FieldLimits{}.max})
        .Doc("mass in kilograms")
        .HF_FIELD(isKinematic)
        .Doc("follows its object's transform instead of being simulated")
        .HF_FIELD(useGravity)
        .Doc("whether gravity pulls the body")
        .Field("velocity", &RigidBody::velocity_)
        .Doc("linear velocity, metres per second")
        .HF_OP(SetKinematic)
        .Doc("switches between following the transform and being simulated");
}

void RigidBody::EngineAttach() {
    world_ = &scene().System<PhysicsWorld>();
    world_->AddBody(*this);
}

void RigidBody::EngineDetach() {
    if (!world_) return;
    // Clearing world_ first makes a repeated detach a no-op.
    PhysicsWorld* w = world_;
    world_ = nullptr;
    w->RemoveBody(*this);
}

void RigidBody::EngineActiveChanged() {
    // Only marks bodies dirty; the Bullet body is destroyed or rebuilt at the next sync.
    if (world_) world_->BodyChanged(*this);
}

void RigidBody::AddImpulse(Vec3 impulse) {
    // With mass 2, an impulse of 6 adds 3 m/s, readable from velocity() at once.
    if (world_) world_->ImpulseBody(*this, impulse);
}

Vec3 RigidBody::position() const {
    return transform().position();
}

void RigidBody::setPosition(Vec3 world) {
    if (!IsFinite(world)) return;
    if (world_)
        world_->TeleportBody(*this, world);
    else
        transform().setPosition(world);
}

void RigidBody::setVelocity(Vec3 v) {
    // SetBodyVelocity drops non-finite values itself, so only the detached branch checks.
    if (world_)
        world_->SetBodyVelocity(*this, v);
    else if (IsFinite(v))
        velocity_ = v;
}

}  // namespace hf
