// Building blocks for the physics tests: boxes placed in a scene, and a walker that drives a
// character capsule the way the game's controller does (its own gravity, a Move every frame).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hf::physics_test {

inline BoxCollider* AddBox(Scene& scene, const char* name, Vec3 position, Vec3 size,
                           GameObject* parent = nullptr) {
    GameObject* o = scene.Spawn(name, parent);
    o->transform().localPosition = position;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

// A floor whose top is at y = 0.
inline BoxCollider* AddFloor(Scene& scene, Vec3 center = {0, 0, 0}, Vec3 extent = {40, 1, 40}) {
    return AddBox(scene, "Floor", center - Vec3(0, 0.5f, 0), extent);
}

class Walker : public Component {
    HF_COMPONENT(Walker)
public:
    static void Describe(TypeBuilder<Walker>&) {}
    Vec3 speed{0, 0, 0};
    float verticalSpeed = -1;  // kept while grounded, as the game does
    float gravity = 20;
    int groundedFrames = 0;
    int airborneFrames = 0;
    void OnFrame() override {
        auto* capsule = gameObject().GetComponent<CharacterCapsule>();
        const float dt = engine().time().deltaTime;
        if (!capsule->isGrounded()) verticalSpeed -= gravity * dt;
        capsule->Move((speed + Vec3(0, verticalSpeed, 0)) * dt);
        ++(capsule->isGrounded() ? groundedFrames : airborneFrames);
    }
};
inline HF_DEFINE_COMPONENT(Walker, ::hf::Component)

}  // namespace hf::physics_test
