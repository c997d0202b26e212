// The character capsule component: its fields and its moves (the motion itself is the
// physics world's, in PhysicsCapsule.cpp).
#include "engine/physics/CharacterCapsule.h"

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"

namespace hf {

HF_DEFINE_COMPONENT(CharacterCapsule, ::hf::Collider)

void CharacterCapsule::Describe(TypeBuilder<CharacterCapsule>& t) {
    // A character is at most a building's size: beyond that its sweeps overflow.
    t.HF_FIELD(height, {0, 1000})
        .Doc("full height of the upright capsule, metres")
        .HF_FIELD(radius, {0, 1000})
        .Doc("radius of the capsule, metres")
        .HF_FIELD(center, {-1000, 1000})
        .Doc("the capsule's middle, relative to the object")
        .HF_FIELD(stepOffset, {0, 1000})
        .Doc("ledges up to this high are stepped onto while grounded")
        .HF_FIELD(slopeLimit, {0, 90})
        .Doc("steepest walkable ground, degrees from level")
        .HF_FIELD(skinWidth, {0, 1000})
        .Doc("gap kept between the capsule and what it touches, metres")
        .Field("isGrounded", &CharacterCapsule::grounded_)
        .Doc("the last move ended on walkable ground")
        .Field("velocity", &CharacterCapsule::velocity_)
        .Doc("the last move's displacement per second");
}

ColliderShape CharacterCapsule::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Capsule;
    s.center = center;
    s.size = {radius, height, 0};
    s.upright = true;
    return s;
}

void CharacterCapsule::Move(Vec3 displacement) {
    velocity_ = Vec3(0);
    if (PhysicsWorld* w = world(); w && activeAndEnabled()) w->MoveCapsule(*this, displacement);
}

}  // namespace hf
