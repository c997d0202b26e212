// The character capsule: an upright capsule moved by displacements with collide-and-slide,
// stepping up small ledges and refusing slopes that are too steep.
#pragma once

#include "engine/physics/Collider.h"

namespace hf {

// A collider of its own (it blocks rays and is noticed by trigger volumes), moved only by
// Move. The capsule stays upright whatever the object's rotation; `center` places its middle
// relative to the object (by default the object's position is the capsule's middle). A height
// change (crouching) on the ground keeps the feet in place and moves the object by half of it
// when physics next picks it up; in the air the capsule changes about its middle. Never a
// trigger. Switched off, it keeps the trigger volumes it stands in (docs/physics.md).
class CharacterCapsule : public Collider {
    HF_COMPONENT(CharacterCapsule)
public:
    static void Describe(TypeBuilder<CharacterCapsule>& t);

    float height = 2;
    float radius = 0.5f;
    Vec3 center{0, 0, 0};
    float stepOffset = 0.3f;  // ledges up to this high are stepped onto while grounded
    float slopeLimit = 45;    // degrees from level: steeper surfaces are walls, not ground
    float skinWidth = 0.02f;  // the gap kept between the capsule and what it touches

    // Moves the object by `displacement` this frame, sliding along what it hits. Does nothing
    // while the capsule is disabled or its object inactive.
    void Move(Vec3 displacement);
    // The last Move ended standing on walkable ground.
    bool isGrounded() const { return grounded_; }
    // The displacement the last Move actually made, per second of this frame's game time.
    Vec3 velocity() const { return velocity_; }

    ColliderShape shape() const override;

private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    Vec3 velocity_{0, 0, 0};
};

}  // namespace hf
