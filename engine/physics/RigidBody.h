// Rigid bodies: objects that physics moves (falling, pushed by impulses), or that follow their
// transform and push others (kinematic).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace hf {

class PhysicsWorld;
struct BodySlot;

// Simulated with the solid colliders on its own object (triggers and colliders on children
// move with it but do not take part in the simulation). A disabled or inactive body is out of
// the simulation and its colliders simply follow the transform.
class RigidBody : public Component {
    HF_COMPONENT(RigidBody)
public:
    static void Describe(TypeBuilder<RigidBody>& t);

    float mass = 1;
    // Follows its object's transform on each physics step instead of being simulated.
    bool isKinematic = false;
    bool useGravity = true;

    // A push, in mass times metres per second; ignored while kinematic or out of the world.
    void AddImpulse(Vec3 impulse);
    Vec3 position() const;
    // Teleports the object and the body, keeping the velocity.
    void setPosition(Vec3 world);
    Vec3 velocity() const { return velocity_; }
    void setVelocity(Vec3 v);
    void SetKinematic(bool on) { isKinematic = on; }

    void EngineAttach() override;
    void EngineDetach() override;
    void EngineActiveChanged() override;

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0, 0, 0};
    PhysicsWorld* world_ = nullptr;
    BodySlot* slot_ = nullptr;
};

}  // namespace hf
