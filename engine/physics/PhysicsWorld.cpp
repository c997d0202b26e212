// The scene's Bullet world: colliders and bodies entering and leaving it, transforms synced in
// and out, and the fixed step.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RigidBody.h"

namespace hf {

namespace {

SlotKind kindOf(const Collider& c, bool upright) {
    if (upright) return SlotKind::Capsule;
    return c.gameObject().GetComponentInParent<RigidBody>() ? SlotKind::Moving : SlotKind::Static;
}

btTransform toBt(const ShapeFrame& f) {
    return btTransform(ToBt(glm::normalize(f.rotation)), ToBt(f.position));
}

bool finite(const ShapeFrame& f) {
    return IsFinite(f.position) && std::isfinite(f.rotation.x) && std::isfinite(f.rotation.y) &&
           std::isfinite(f.rotation.z) && std::isfinite(f.rotation.w);
}

int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(ToBt(kGravity));
    // Static colliders are inactive to Bullet; their bounds move only when we move them.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene detaches every component before its systems go, so this is only a safety net;
    // the components themselves may be gone and are not touched.
    for (auto& b : bodies_)
        if (b->inWorld) world_->removeRigidBody(b->rb.get());
    for (auto& s : slots_)
        if (s->inWorld) world_->removeCollisionObject(s->object.get());
    world_.reset();
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->inWorld; }));
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(
        std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->inWorld; }));
}

ColliderSlot* PhysicsWorld::slotOf(const btCollisionObject* o) const {
    if (!o || o->getUserIndex() != kUserCollider) return nullptr;
    return static_cast<ColliderSlot*>(o->getUserPointer());
}

// ---- Colliders ----------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.slot_) return;
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    s->serial = ++nextSerial_;
    s->upright = c.shape().upright;
    s->kind = kindOf(c, s->upright);
    s->lastError = c.shapeProblem();
    if (!s->lastError.empty())
        Log::Content(c.typeInfo().name + " on \"" + c.gameObject().path() + "\": " + s->lastError +
                     "; the collider is left out of physics");
    c.slot_ = s.get();
    slots_.push_back(std::move(s));
    ColliderChanged(c);
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Fields set just after AddComponent must be seen by the next query.
    staticsSyncedFrame_ = ~0ull;
    listsDirty_ = true;
    if (c.activeAndEnabled())
        updateSlot(*s, true);
    else
        takeOut(*s);
    flushEvents();
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    c.slot_ = nullptr;
    auto it =
        std::find_if(slots_.begin(), slots_.end(), [s](const auto& p) { return p.get() == s; });
    std::unique_ptr<ColliderSlot> owned = std::move(*it);
    slots_.erase(it);
    if (s->inWorld) {
        world_->removeCollisionObject(s->object.get());
        s->inWorld = false;
    }
    listsDirty_ = true;
    bodiesDirty_ = true;
    dropContacts(*s, LeaveCause::Removed);
    flushEvents();
}

void PhysicsWorld::takeOut(ColliderSlot& s) {
    // Only the capsule component itself switched off, its object still in play: the player is
    // frozen where it stands, not gone.
    const bool keep = s.kind == SlotKind::Capsule && s.collider->gameObject().activeInHierarchy();
    if (s.inWorld) {
        world_->removeCollisionObject(s.object.get());
        s.inWorld = false;
        listsDirty_ = true;
        bodiesDirty_ = true;
        if (keep)
            s.held = true;
        else
            dropContacts(s, LeaveCause::Disabled);
        return;
    }
    if (s.held && !keep) releaseHeld(s);
}

void PhysicsWorld::releaseHeld(ColliderSlot& s) {
    s.held = false;
    dropContacts(s, LeaveCause::Disabled);
}

void PhysicsWorld::addToWorld(ColliderSlot& s) {
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserIndex(kUserCollider);
        s.object->setUserPointer(&s);
    }
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.built.shape.get());
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    int grp = group::kQuery, mask = 0;
    switch (s.kind) {
        case SlotKind::Static:
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            if (s.trigger)
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            else
                grp = group::kStatic, mask = group::kDynamic;
            break;
        case SlotKind::Moving:
            // Rides on a body: seen by queries and triggers; the body itself collides.
            flags |=
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            break;
        case SlotKind::Capsule:
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            grp = group::kCapsule, mask = group::kDynamic;
            break;
    }
    o.setCollisionFlags(flags);
    o.setFriction(s.collider->material().dynamicFriction);
    o.setWorldTransform(toBt(s.frame));
    world_->addCollisionObject(&o, grp, mask);
    // Not active to Bullet: it moves only when we move it, and we update its bounds then.
    o.forceActivationState(ISLAND_SLEEPING);
    s.inWorld = true;
    // Contacts kept while it was off are checked against where it is now on the next step.
    s.held = false;
    listsDirty_ = true;
    bodiesDirty_ = true;
}

// Brings the Bullet object in line with the collider: moved, rebuilt, or in and out of the
// world. `recheck` also re-reads whether it rides on a body (costs a walk up the parents).
void PhysicsWorld::updateSlot(ColliderSlot& s, bool recheck) {
    Collider& c = *s.collider;
    if (!c.activeAndEnabled()) {
        takeOut(s);
        return;
    }
    const ColliderShape shape = c.shape();
    // The common case, kept cheap: nothing about the collider or its parents has changed
    // (mesh lists can change length under the same pointers, so their key is always read).
    if (s.inWorld && !recheck && c.isTrigger == s.inputTrigger && SameInputs(shape, s.inputs) &&
        shape.type != ColliderShape::Type::Mesh && SameChain(s.chain, c.gameObject()))
        return;
    TakeChain(s.chain, c.gameObject());
    s.inputs = shape;
    s.inputTrigger = c.isTrigger;
    ShapeFrame f =
        FrameOf(c.gameObject(), shape.type == ColliderShape::Type::Mesh ? Vec3(0) : shape.center);
    if (s.upright) f.rotation = IdentityQuat();
    if (!finite(f)) {
        if (s.held) releaseHeld(s);  // it cannot come back where it is
        return;
    }
    const ShapeKey key = MakeShapeKey(c, shape, f.scale);
    const SlotKind kind = recheck ? kindOf(c, s.upright) : s.kind;
    const bool trigger = c.isTrigger && kind != SlotKind::Capsule;
    if (s.inWorld && s.kind == SlotKind::Capsule && kind == SlotKind::Capsule && !(key == s.key))
        keepFeet(s, key, f);

    const bool same = key == s.key && kind == s.kind && trigger == s.trigger;
    if (s.inWorld && same) {
        if (f == s.frame) return;
        s.frame = f;
        s.object->setWorldTransform(toBt(f));
        world_->updateSingleAabb(s.object.get());
        return;
    }
    // Out of the world with a shape that already failed to build: only a mended mesh (its
    // lists edited in place) is worth another try.
    if (!s.inWorld && same && !s.built.shape && !s.lastError.empty() &&
        (shape.type != ColliderShape::Type::Mesh || !c.shapeProblem().empty()))
        return;

    const bool wasIn = s.inWorld;
    if (wasIn) {
        world_->removeCollisionObject(s.object.get());
        s.inWorld = false;
        listsDirty_ = true;
        bodiesDirty_ = true;
    }
    if (!(key == s.key) || !s.built.shape) {
        if (s.object) s.object->setCollisionShape(nullptr);
        BuildShape(key, shape, s.built);
    }
    s.key = key;
    s.kind = kind;
    s.trigger = trigger;
    s.frame = f;
    if (!s.built.shape) {
        const std::string problem = c.shapeProblem();
        if (!problem.empty() && problem != s.lastError)
            Log::Content(c.typeInfo().name + " on \"" + c.gameObject().path() + "\": " + problem +
                         "; the collider is left out of physics");
        s.lastError = problem.empty() ? "empty" : problem;
        if (wasIn || s.held) {
            s.held = false;
            dropContacts(s, LeaveCause::Disabled);
        }
        return;
    }
    s.lastError.clear();
    addToWorld(s);
}

// A grounded capsule that changes height (crouching, standing up) keeps its feet where they
// are and its top comes down or goes up; shrunk about its middle it would hang above the floor
// and stop being grounded. In the air it changes about its middle. Moves the object.
void PhysicsWorld::keepFeet(ColliderSlot& s, const ShapeKey& key, ShapeFrame& f) {
    auto* capsule = dynamic_cast<CharacterCapsule*>(s.collider);
    if (!capsule || !capsule->grounded_) return;
    const float rise = CapsuleHalfHeight(key) - CapsuleHalfHeight(s.key);
    if (rise == 0 || !std::isfinite(rise)) return;
    Transform& t = capsule->transform();
    t.setPosition(t.position() + kUp * rise);
    TakeChain(s.chain, capsule->gameObject());
    const ShapeFrame moved = FrameOf(capsule->gameObject(), s.inputs.center);
    f.position = moved.position;
}

void PhysicsWorld::refreshKinds() {
    for (auto& s : slots_)
        if (s->collider->activeAndEnabled() && kindOf(*s->collider, s->upright) != s->kind)
            updateSlot(*s, true);
}

void PhysicsWorld::rebuildLists() {
    listsDirty_ = false;
    statics_.clear();
    movers_.clear();
    for (auto& s : slots_) {
        if (!s->collider->activeAndEnabled()) continue;
        (s->moving() ? movers_ : statics_).push_back(s.get());
    }
}

void PhysicsWorld::syncStatics() {
    for (std::size_t i = 0; i < statics_.size(); ++i) updateSlot(*statics_[i], false);
}

void PhysicsWorld::syncMovers() {
    for (std::size_t i = 0; i < movers_.size(); ++i) updateSlot(*movers_[i], false);
}

void PhysicsWorld::ensureSynced(bool force) {
    if (kindsDirty_) {
        kindsDirty_ = false;
        refreshKinds();
    }
    if (listsDirty_) rebuildLists();
    const std::uint64_t frame = scene_.engine().time().frame;
    if (force || frame != staticsSyncedFrame_) {
        syncStatics();
        staticsSyncedFrame_ = frame;
    }
    syncMovers();
    syncBodiesIn();
    if (listsDirty_) rebuildLists();
}

void PhysicsWorld::syncForRay(std::uint32_t mask, bool triggers) {
    if (kindsDirty_) {
        kindsDirty_ = false;
        refreshKinds();
    }
    if (listsDirty_) rebuildLists();
    const std::uint64_t frame = scene_.engine().time().frame;
    if (frame != staticsSyncedFrame_) {
        syncStatics();
        staticsSyncedFrame_ = frame;
    }
    for (std::size_t i = 0; i < movers_.size(); ++i) {
        ColliderSlot& s = *movers_[i];
        // A capsule is always followed: a grounded one changing height moves its object
        // (keepFeet), and when that happens must not depend on which rays were cast. A collider
        // riding on a body the ray cannot hit keeps its old bounds until the step or another
        // query; its layer is read as it is now, its trigger flag both as it was and as it is.
        if (s.kind == SlotKind::Moving) {
            const int layer = s.collider->gameObject().layer;
            if (layer < 0 || layer >= Layers::kCount || !((mask >> layer) & 1u)) continue;
            if (!triggers && s.trigger && s.collider->isTrigger) continue;
        }
        ++rayMoverChecks_;
        updateSlot(s, false);
    }
    if (listsDirty_) rebuildLists();
}

void PhysicsWorld::SyncTransforms() {
    ensureSynced(true);
    flushEvents();
}

// ---- Rigid bodies -------------------------------------------------------------------------

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.slot_) return;
    auto s = std::make_unique<BodySlot>();
    s->body = &b;
    s->object = &b.gameObject();
    s->depth = depthOf(b.gameObject());
    b.slot_ = s.get();
    bodies_.push_back(std::move(s));
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const auto& x, const auto& y) { return x->depth < y->depth; });
    kindsDirty_ = true;
    BodyChanged(b);
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    BodySlot* s = b.slot_;
    if (!s) return;
    b.slot_ = nullptr;
    destroyBody(*s);
    std::erase_if(bodies_, [s](const auto& p) { return p.get() == s; });
    kindsDirty_ = true;
    bodiesDirty_ = true;
}

void PhysicsWorld::BodyChanged(RigidBody& b) {
    (void)b;
    bodiesDirty_ = true;
}

void PhysicsWorld::destroyBody(BodySlot& b) {
    if (b.inWorld) world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
    b.rb.reset();
    b.compound.reset();
    b.memberBuilt.clear();
    b.members.clear();
}

void PhysicsWorld::rebuildBody(BodySlot& b) {
    RigidBody& body = *b.body;
    destroyBody(b);
    b.kinematic = body.isKinematic;
    b.mass = std::max(body.mass, 1e-4f);
    b.gravity = body.useGravity;
    if (!body.activeAndEnabled()) return;

    const ShapeFrame pose = FrameOf(*b.object, Vec3(0));
    if (!finite(pose)) return;
    const Quat inv = glm::inverse(glm::normalize(pose.rotation));
    b.compound = std::make_unique<btCompoundShape>();
    float friction = PhysicsMaterial{}.dynamicFriction;
    for (auto& comp : b.object->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->alive() || !c->slot_) continue;
        const ColliderSlot& s = *c->slot_;
        if (!s.inWorld || s.trigger || s.kind == SlotKind::Capsule) continue;
        if (s.key.type == ColliderShape::Type::Mesh) continue;  // Bullet simulates convex shapes
        BuiltShape built;
        if (!BuildShape(s.key, c->shape(), built)) continue;
        const btTransform local(ToBt(glm::normalize(inv * s.frame.rotation)),
                                ToBt(inv * (s.frame.position - pose.position)));
        b.compound->addChildShape(local, built.shape.get());
        if (b.members.empty()) friction = c->material().dynamicFriction;
        b.members.emplace_back(s.serial, s.key);
        b.memberBuilt.push_back(std::move(built));
    }
    const float mass = b.kinematic ? 0.0f : b.mass;
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (b.members.empty())
            inertia = btVector3(1, 1, 1) * (b.mass / 6);
        else
            b.compound->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
    info.m_friction = friction;
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b.rb;
    rb.setUserIndex(kUserBody);
    rb.setUserPointer(&b);
    const btTransform t(ToBt(glm::normalize(pose.rotation)), ToBt(pose.position));
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    // Bodies never sleep: a floor removed under a resting crate must let it fall.
    rb.setActivationState(DISABLE_DEACTIVATION);
    int grp = group::kDynamic;
    int mask = group::kStatic | group::kDynamic | group::kKinematic | group::kCapsule;
    if (b.kinematic) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        grp = group::kKinematic;
        mask = group::kDynamic;
    }
    if (b.members.empty()) mask = 0;
    if (!b.gravity) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world_->addRigidBody(&rb, grp, mask);
    if (!b.kinematic) rb.setLinearVelocity(ToBt(body.velocity_));
    b.inWorld = true;
    TakeChain(b.chain, *b.object);
    b.writtenPosition = pose.position;
    b.writtenRotation = pose.rotation;
    b.writtenVelocity = body.velocity_;
}

void PhysicsWorld::syncBodiesIn() {
    // Which colliders a body is made of only changes when colliders or bodies come, go or
    // change shape; the scan for them is skipped otherwise.
    const bool rescan = bodiesDirty_;
    bodiesDirty_ = false;
    std::vector<std::pair<std::uint64_t, ShapeKey>> members;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodySlot& b = *bodies_[i];
        RigidBody& body = *b.body;
        const bool wanted = body.activeAndEnabled();
        if (!wanted) {
            if (b.inWorld) destroyBody(b);
            continue;
        }
        const bool fieldsChanged = body.isKinematic != b.kinematic ||
                                   std::max(body.mass, 1e-4f) != b.mass ||
                                   body.useGravity != b.gravity;
        if (!b.inWorld || fieldsChanged) {
            rebuildBody(b);
            continue;
        }
        if (rescan) {
            members.clear();
            for (auto& comp : b.object->components()) {
                auto* c = dynamic_cast<Collider*>(comp.get());
                if (!c || !c->alive() || !c->slot_) continue;
                const ColliderSlot& s = *c->slot_;
                if (!s.inWorld || s.trigger || s.kind == SlotKind::Capsule ||
                    s.key.type == ColliderShape::Type::Mesh)
                    continue;
                members.emplace_back(s.serial, s.key);
            }
            if (members != b.members) {
                rebuildBody(b);
                continue;
            }
        }
        // Setting the pose a kinematic body already has changes nothing in Bullet; queries sync
        // many times a step, so the unchanged ones are recognised before any arithmetic.
        if (b.kinematic && SameChain(b.chain, *b.object)) continue;
        const ShapeFrame pose = FrameOf(*b.object, Vec3(0));
        if (!finite(pose)) continue;
        btRigidBody& rb = *b.rb;
        if (b.kinematic) {
            TakeChain(b.chain, *b.object);
            // Bullet works out the body's velocity from the last pose to this one.
            rb.setWorldTransform(
                btTransform(ToBt(glm::normalize(pose.rotation)), ToBt(pose.position)));
            continue;
        }
        if (pose.position != b.writtenPosition || pose.rotation != b.writtenRotation) {
            // Moved by the game since the last step: a teleport.
            const btTransform t(ToBt(glm::normalize(pose.rotation)), ToBt(pose.position));
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            b.writtenPosition = pose.position;
            b.writtenRotation = pose.rotation;
        }
        if (body.velocity_ != b.writtenVelocity) {
            rb.setLinearVelocity(ToBt(body.velocity_));
            b.writtenVelocity = body.velocity_;
        }
    }
}

void PhysicsWorld::writeBodiesOut() {
    for (auto& bp : bodies_) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        RigidBody& body = *b.body;
        body.velocity_ = ToVec(b.rb->getLinearVelocity());
        b.writtenVelocity = body.velocity_;
        if (b.kinematic) continue;
        const btTransform& t = b.rb->getWorldTransform();
        Transform& tr = b.object->transform();
        tr.setPosition(ToVec(t.getOrigin()));
        tr.setRotation(ToQuat(t.getRotation()));
        const ShapeFrame pose = FrameOf(*b.object, Vec3(0));
        b.writtenPosition = pose.position;
        b.writtenRotation = pose.rotation;
    }
}

void PhysicsWorld::TeleportBody(RigidBody& b, Vec3 position) {
    b.transform().setPosition(position);
    ensureSynced(false);
    flushEvents();
}

void PhysicsWorld::ImpulseBody(RigidBody& b, Vec3 impulse) {
    if (!IsFinite(impulse)) return;
    ensureSynced(false);
    flushEvents();
    BodySlot* s = b.slot_;
    if (!s || !s->inWorld || s->kinematic) return;
    s->rb->applyCentralImpulse(ToBt(impulse));
    b.velocity_ = ToVec(s->rb->getLinearVelocity());
    s->writtenVelocity = b.velocity_;
}

void PhysicsWorld::SetBodyVelocity(RigidBody& b, Vec3 velocity) {
    if (!IsFinite(velocity)) return;
    b.velocity_ = velocity;
    ensureSynced(false);
    flushEvents();
}

// ---- The step -----------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float fixedDt) {
    ensureSynced(true);
    world_->stepSimulation(fixedDt, 0);  // exactly one step of fixedDt
    ++steps_;
    writeBodiesOut();
    syncMovers();  // colliders riding on bodies follow them
    detectTriggers();
    flushEvents();
}

void PhysicsWorld::Dump(nlohmann::json& engineState) const {
    nlohmann::json p;
    p["gravity"] = {kGravity.x, kGravity.y, kGravity.z};
    p["queriesHitTriggers"] = PhysicsSettings::queriesHitTriggers;
    p["colliders"] = colliderCount();
    p["rigidBodies"] = bodyCount();
    p["steps"] = steps_;
    nlohmann::json contacts = nlohmann::json::array();
    for (const Contact& c : contacts_) {
        const ColliderSlot* t = c.sa->trigger ? c.sa : c.sb;
        const ColliderSlot* o = t == c.sa ? c.sb : c.sa;
        contacts.push_back({{"trigger", t->collider->gameObject().path()},
                            {"other", o->collider->gameObject().path()}});
    }
    p["triggerContacts"] = std::move(contacts);
    engineState["physics"] = std::move(p);
}

}  // namespace hf
