// The physics of one scene over Bullet: colliders, rigid bodies, trigger contacts, ray casts,
// overlap tests and the character capsule's moves. For engine code; game components ask their
// questions through engine/physics/Queries.h.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Queries.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

namespace hf {

class CharacterCapsule;
class Collider;
class RigidBody;
struct BodySlot;
struct ColliderSlot;
struct Contact;
struct RayFilter;
struct RayFound;
struct ShapeFrame;
struct ShapeKey;

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr Vec3 kGravity{0, -9.81f, 0};
    // Longer rays are cut to this length (floats lose centimetres beyond it).
    static constexpr float kMaxRayLength = 10000;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    int order() const override { return 0; }
    // One fixed step: transforms in, simulate, rigid bodies out, trigger contacts reported.
    void PhysicsStep(float fixedDt) override;
    // Adds "physics": {"gravity", "queriesHitTriggers", "colliders", "rigidBodies", "steps",
    // "triggerContacts": [{"trigger", "other"}]}.
    void Dump(nlohmann::json& engineState) const override;

    // The nearest collider on `layerMask` along the ray. Rays starting inside a collider do
    // not hit it; zero-length rays and zero directions hit nothing.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = Layers::kDefaultRaycastMask,
                 TriggerInteraction q = TriggerInteraction::UseGlobal);
    // Every collider on `layerMask` touching the sphere, in registration order.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask = ~0u,
                                         TriggerInteraction q = TriggerInteraction::UseGlobal);

    // Static colliders are meant to stay put: their moves are picked up on the next physics
    // step, and by queries once per frame. Call this after moving one when a query in the same
    // frame must see it.
    void SyncTransforms();

    int colliderCount() const;  // colliders in the world now (active, enabled, with a shape)
    int bodyCount() const;      // rigid bodies being simulated or following their transform
    std::uint64_t stepCount() const { return steps_; }
    // Moving colliders looked at again by ray casts so far: a ray brings up to date only the
    // moving colliders it could hit, so this counts the work that rays cost beyond their walk.
    std::uint64_t rayMoverChecks() const { return rayMoverChecks_; }
    // Broadphase searches made to find trigger contacts after the steps so far.
    std::uint64_t triggerQueries() const { return triggerQueries_; }

    // ---- For the physics components ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void BodyChanged(RigidBody& b);
    void TeleportBody(RigidBody& b, Vec3 position);
    void ImpulseBody(RigidBody& b, Vec3 impulse);
    void SetBodyVelocity(RigidBody& b, Vec3 velocity);
    void MoveCapsule(CharacterCapsule& c, Vec3 displacement);

    struct Event;  // a trigger notification (PhysicsInternal.h)

private:
    enum class LeaveCause { Disabled, Removed };
    struct SweepHit;

    void ensureSynced(bool force);
    // What a ray on `mask` needs: statics once a frame, the capsules, and only the colliders
    // riding on bodies that the ray could hit. Bodies are left for the step (rays never meet
    // them, only their colliders).
    void syncForRay(std::uint32_t mask, bool triggers);
    void refreshKinds();
    void rebuildLists();
    void syncStatics();
    void syncMovers();
    void syncBodiesIn();
    void writeBodiesOut();
    void updateSlot(ColliderSlot& s, bool forceRebuild);
    void keepFeet(ColliderSlot& s, const ShapeKey& key, ShapeFrame& frame);
    void addToWorld(ColliderSlot& s);
    // Out of the world as it is switched off or deactivated: a switched-off capsule keeps its
    // trigger contacts (held), anything else leaves its trigger volumes at once.
    void takeOut(ColliderSlot& s);
    void releaseHeld(ColliderSlot& s);
    void rebuildBody(BodySlot& b);
    void destroyBody(BodySlot& b);
    void detectTriggers();
    void dropContacts(ColliderSlot& s, LeaveCause cause);
    // Delivers the trigger notifications gathered so far; they may change anything.
    void flushEvents();
    bool deliveriesAllowed() const;
    ColliderSlot* slotOf(const btCollisionObject* o) const;
    // The nearest collider the filter accepts along the ray (unit `dir`).
    bool castRay(Vec3 origin, Vec3 dir, float length, const RayFilter& filter,
                 RayFound& found) const;
    bool sameParty(const ColliderSlot& a, const ColliderSlot& b) const;
    bool overlapping(ColliderSlot& a, ColliderSlot& b);

    // Character capsule motion (PhysicsCapsule.cpp).
    enum class Pass { Up, Side, Down };
    SweepHit sweep(ColliderSlot& capsule, Vec3 from, Vec3 to);
    Vec3 pass(ColliderSlot& capsule, Pass mode, Vec3 from, Vec3 motion, float cosLimit, float skin,
              SweepHit* landing);
    Vec3 depenetrate(ColliderSlot& capsule, Vec3 at);
    bool walkable(ColliderSlot& capsule, const SweepHit& hit, float cosLimit);

    Scene& scene_;
    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<ColliderSlot>> slots_;  // in registration order
    std::vector<std::unique_ptr<BodySlot>> bodies_;     // outer bodies before inner ones
    std::vector<ColliderSlot*> statics_;                // static colliders in the world
    std::vector<ColliderSlot*> movers_;                 // the others in the world
    std::vector<Contact> contacts_;                     // trigger pairs touching, sorted
    std::vector<Event> pendingEvents_;
    std::uint64_t nextSerial_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t rayMoverChecks_ = 0;
    std::uint64_t triggerQueries_ = 0;
    std::uint64_t staticsSyncedFrame_ = ~0ull;
    bool listsDirty_ = true;
    bool kindsDirty_ = false;
    bool bodiesDirty_ = false;
};

}  // namespace hf
