// What a component may ask physics: ray casts with their hit record and overlap tests, on the
// current scene, filtered by layer mask. Adding bodies and moving the capsule stay inside
// engine/physics.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Layers.h"  // the masks: Layers::kDefaultRaycastMask, LayerMask
#include "engine/core/Math.h"

namespace hf {

class Collider;
class GameObject;

// Project-wide physics settings.
struct PhysicsSettings {
    // Whether ray casts and overlap tests that do not say otherwise stop at trigger volumes.
    // Off by default: trigger volumes are invisible to queries.
    static inline bool queriesHitTriggers = false;
};

// Whether one query sees trigger volumes: as the project setting says, never, or always.
enum class TriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's own object, not a parent
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

namespace Physics {
// The nearest collider on `layerMask` along the ray, in the running engine's current scene
// (false without one). Rays starting inside a collider do not hit it; zero-length rays and
// zero directions hit nothing; rays are cut at 10,000 m.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
             std::uint32_t layerMask = Layers::kDefaultRaycastMask,
             TriggerInteraction q = TriggerInteraction::UseGlobal);
// Every collider on `layerMask` touching the sphere, in the order they entered physics (empty
// without a current scene).
std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = ~0u,
                                     TriggerInteraction q = TriggerInteraction::UseGlobal);
}  // namespace Physics

}  // namespace hf
