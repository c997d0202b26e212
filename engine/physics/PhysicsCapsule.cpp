// The character capsule's moves: collide-and-slide with convex sweeps, stepping up ledges,
// refusing steep slopes, and the grounded test.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsInternal.h"

namespace hf {

struct PhysicsWorld::SweepHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0, 0, 0};  // faces the capsule
    Vec3 point{0, 0, 0};
    Vec3 at{0, 0, 0};  // the capsule's middle when it touched
};

namespace {

constexpr int kIterations = 4;
// How far below the skin the grounded test looks for ground.
constexpr float kGroundProbe = 0.05f;

// What the capsule collides with: solid colliders other than itself and what hangs below it.
struct SolidFilter {
    const ColliderSlot* self;
    bool operator()(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o->getUserIndex() != kUserCollider) return false;
        auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
        if (s == self || !s->inWorld || s->trigger) return false;
        return !IsWithin(&s->collider->gameObject(), &self->collider->gameObject());
    }
};

struct Sweep final : btCollisionWorld::ConvexResultCallback {
    SolidFilter filter;
    btVector3 motion;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    Sweep(SolidFilter f, const btVector3& m) : filter(f), motion(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        // Touching something we are moving away from is no obstacle.
        if (n.dot(motion) >= 0) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n.normalized();
        point = r.m_hitPointLocal;  // Bullet passes the world point under this name
        return r.m_hitFraction;
    }
};

struct Push final : btCollisionWorld::ContactResultCallback {
    SolidFilter filter;
    const btCollisionObject* self;
    btScalar deepest = 0;
    btVector3 normal{0, 0, 0};
    Push(SolidFilter f, const btCollisionObject* s) : filter(f), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() >= deepest) return 0;
        deepest = cp.getDistance();
        // The normal points from the second object towards the first.
        normal = w1->getCollisionObject() == self ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
        return 0;
    }
};

struct SolidRays final : RayFilter {
    const ColliderSlot* self;
    explicit SolidRays(const ColliderSlot* s) : self(s) {}
    bool accept(const ColliderSlot& s) const override {
        return &s != self && !s.trigger &&
               !IsWithin(&s.collider->gameObject(), &self->collider->gameObject());
    }
};

}  // namespace

PhysicsWorld::SweepHit PhysicsWorld::sweep(ColliderSlot& s, Vec3 from, Vec3 to) {
    SweepHit h;
    if (from == to) return h;
    const btTransform a(btQuaternion::getIdentity(), ToBt(from));
    const btTransform b(btQuaternion::getIdentity(), ToBt(to));
    Sweep cb(SolidFilter{&s}, ToBt(to - from));
    world_->convexSweepTest(static_cast<const btConvexShape*>(s.built.shape.get()), a, b, cb);
    if (!cb.hasHit()) return h;
    h.hit = true;
    h.fraction = cb.m_closestHitFraction;
    h.normal = ToVec(cb.normal);
    h.point = ToVec(cb.point);
    h.at = from + (to - from) * h.fraction;
    return h;
}

// Ground is a surface within the slope limit under the capsule's rounded bottom. On an edge the
// contact normal leans whatever the surfaces are, so the surface just past the edge decides.
bool PhysicsWorld::walkable(ColliderSlot& s, const SweepHit& hit, float cosLimit) {
    if (hit.normal.y >= cosLimit) return true;
    const float r = s.key.dims.x;
    const float half = std::max(0.0f, s.key.dims.y * 0.5f - r);
    if (hit.point.y > hit.at.y - half - 0.1f * r) return false;  // the side, not the bottom
    Vec3 out(hit.point.x - hit.at.x, 0, hit.point.z - hit.at.z);
    const float ol = glm::length(out);
    out = ol > 1e-5f ? out / ol : Vec3(0);
    RayFound below;
    if (!castRay(hit.point + out * 0.01f + kUp * 0.05f, -kUp, 0.1f, SolidRays(&s), below))
        return false;
    return below.normal.y >= cosLimit;
}

Vec3 PhysicsWorld::pass(ColliderSlot& s, Pass mode, Vec3 from, Vec3 motion, float cosLimit,
                        float skin, SweepHit* landing) {
    Vec3 pos = from;
    const Vec3 intended = motion;
    Vec3 firstNormal(0);
    bool haveFirst = false;
    for (int i = 0; i < kIterations; ++i) {
        const float len = glm::length(motion);
        if (len < 1e-6f) break;
        const Vec3 dir = motion / len;
        // The sweep reaches a skin further, so surfaces within the skin count as touched.
        const SweepHit hit = sweep(s, pos, pos + dir * (len + skin));
        if (!hit.hit) {
            pos += motion;
            break;
        }
        // Stop a skin short of the surface (backing out a little if already closer), so the
        // capsule rests at the same gap and the next sweep starts clear.
        const float travel = std::clamp(hit.fraction * (len + skin) - skin, -skin, len);
        pos += dir * travel;
        if (mode == Pass::Up) break;
        if (mode == Pass::Down) {
            if (landing) *landing = hit;
            if (walkable(s, hit, cosLimit)) break;  // standing on it
        }
        Vec3 n = hit.normal;
        if (mode == Pass::Side && n.y < cosLimit) {
            // Too steep to walk on: a wall, however it leans, so the slide does not climb it.
            n.y = 0;
            const float l = glm::length(n);
            n = l > 1e-4f ? n / l : hit.normal;
        }
        Vec3 rest = motion - dir * std::max(travel, 0.0f);
        rest -= n * glm::dot(rest, n);
        if (haveFirst && glm::dot(rest, firstNormal) < 0) {
            // Wedged between two surfaces: only their crease is left.
            const Vec3 crease = glm::cross(firstNormal, n);
            const float cl = glm::length(crease);
            rest = cl > 1e-4f ? crease / cl * glm::dot(rest, crease / cl) : Vec3(0);
        }
        if (glm::dot(rest, intended) <= 0) break;  // never bounce back against the move
        firstNormal = n;
        haveFirst = true;
        motion = rest;
    }
    return pos;
}

// Pushes the capsule out of solid colliders it overlaps (after a teleport, a height change or
// something moving into it).
Vec3 PhysicsWorld::depenetrate(ColliderSlot& s, Vec3 at) {
    Vec3 p = at;
    for (int i = 0; i < kIterations; ++i) {
        s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
        Push cb(SolidFilter{&s}, s.object.get());
        world_->contactTest(s.object.get(), cb);
        if (cb.deepest > -1e-4f) break;
        p += ToVec(cb.normal) * (-cb.deepest + 1e-3f);
    }
    s.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(s.frame.position)));
    return p;
}

void PhysicsWorld::MoveCapsule(CharacterCapsule& c, Vec3 d) {
    c.velocity_ = Vec3(0);
    if (!c.activeAndEnabled() || !c.slot_ || !IsFinite(d)) return;
    ensureSynced(false);
    flushEvents();
    ColliderSlot* s = c.slot_;
    if (!s || !s->inWorld || !c.activeAndEnabled()) return;

    const float dt = scene_.engine().time().deltaTime;
    const float skin = std::max(c.skinWidth, 1e-3f);
    const float limit = glm::radians(std::clamp(c.slopeLimit, 0.0f, 89.0f));
    const float cosLimit = std::cos(limit) - 1e-4f;
    const float tanLimit = std::tan(limit);
    const Vec3 start = s->frame.position;
    const Vec3 base = depenetrate(*s, start);
    const Vec3 h(d.x, 0, d.z);
    const float rise = std::max(d.y, 0.0f), drop = std::max(-d.y, 0.0f);
    const float step = c.grounded_ && glm::length(h) > 1e-6f ? std::max(c.stepOffset, 0.0f) : 0.0f;

    // Up by the step (and any upward part of the move), across, then down again.
    auto attempt = [&](float stepUp, SweepHit& landing) {
        Vec3 p = base;
        float risen = 0;
        if (stepUp + rise > 0) {
            const Vec3 q = pass(*s, Pass::Up, p, kUp * (stepUp + rise), cosLimit, skin, nullptr);
            risen = q.y - p.y;
            p = q;
        }
        p = pass(*s, Pass::Side, p, h, cosLimit, skin, nullptr);
        const float fall = std::min(risen, stepUp) + drop;
        if (fall > 0) p = pass(*s, Pass::Down, p, -kUp * fall, cosLimit, skin, &landing);
        if (stepUp > 0 && !landing.hit) {
            // Walking down a slope: the ground fell away by up to the slope's drop over the
            // distance walked; follow it rather than float off it.
            const float reach = std::min(glm::length(h) * tanLimit, stepUp) + skin;
            SweepHit below;
            const Vec3 q = pass(*s, Pass::Down, p, -kUp * reach, cosLimit, skin, &below);
            if (below.hit && walkable(*s, below, cosLimit)) {
                p = q;
                landing = below;
            }
        }
        return p;
    };
    SweepHit landing;
    Vec3 end = attempt(step, landing);
    // A step must end on walkable ground no higher than the step offset above the feet, or it
    // would climb slopes steeper than the limit and ledges higher than the offset.
    const float feet = base.y - s->key.dims.y * 0.5f;
    if (step > 0 && landing.hit &&
        (landing.point.y > feet + step + skin || !walkable(*s, landing, cosLimit))) {
        landing = SweepHit{};
        end = attempt(0, landing);
    }

    Transform& t = c.transform();
    t.setPosition(t.position() + (end - start));
    updateSlot(*s, false);
    const Vec3 now = s->frame.position;
    const SweepHit ground = sweep(*s, now, now - kUp * (skin + kGroundProbe));
    c.grounded_ = ground.hit && walkable(*s, ground, cosLimit);
    c.velocity_ = dt > 0 ? (now - start) / dt : Vec3(0);
    flushEvents();
}

}  // namespace hf
