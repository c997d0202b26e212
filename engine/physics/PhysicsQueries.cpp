// Ray casts and overlap tests against the scene's colliders, and the same on the current scene
// (Queries.h). Rays walk Bullet's broadphase and meet boxes, spheres and capsules with exact
// formulas (cheaper and closer than a convex cast).
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace hf {

namespace {

// Smallest half extent or radius a ray is tested against, so a box scaled flat on one axis still
// has some thickness to hit.
constexpr float kMinDim = 1e-3f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// UseGlobal reads the setting at the moment of the call; a value that is neither Collide nor
// UseGlobal leaves triggers out.
bool hitsTriggers(TriggerInteraction q) {
    return q == TriggerInteraction::Collide ||
           (q == TriggerInteraction::UseGlobal && PhysicsSettings::queriesHitTriggers);
}

bool onLayer(const ColliderSlot& s, std::uint32_t mask) {
    const int layer = s.collider->gameObject().layer;
    // The range test must come before the shift, since shifting by a negative count is undefined.
    // An object on an out-of-range layer matches no mask; a mask of 0b1000 accepts layer 3 alone.
    return layer >= 0 && layer < Layers::kCount && ((mask >> layer) & 1u);
}

// A sphere of radius r at the origin; o and d in its frame.
bool raySphere(Vec3 o, Vec3 d, float r, float& t) {
    // With d of unit length, |o + t*d| = r becomes t*t + 2*b*t + c = 0. From o = (0,0,-5) along +z
    // with r = 1: b = -5, c = 24, disc = 1, so t = 5 - 1 = 4.
    const float b = glm::dot(o, d);
    const float c = glm::dot(o, o) - r * r;
    // Starting outside (c > 0) and heading away (b > 0), both roots lie behind the start.
    if (c > 0 && b > 0) return false;
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Clips the ray against the three pairs of faces: it is inside the box from the latest entry to
// the earliest exit. With h = (1,1,1), o = (-3,0.5,0) and d = (1,0,0), x gives 2 to 4 and the
// other axes set no bound, so t = 2 and n = (-1,0,0).
bool rayBox(Vec3 o, Vec3 d, Vec3 h, float& t, Vec3& n) {
    float enter = -kInf, exit = kInf;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, and the ray is either outside
        // them all along or not limited by them.
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter) enter = a, axis = i;
        exit = std::min(exit, b);
        if (enter > exit) return false;
    }
    // A negative exit puts the whole box behind the start; axis stays -1 when no component of d
    // was large enough to use.
    if (exit < 0 || axis < 0) return false;
    t = std::max(0.0f, enter);
    n = Vec3(0);
    n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    return true;
}

// A capsule along y: the segment from -half to +half, radius r.
bool rayCapsule(Vec3 o, Vec3 d, float r, float half, float& t, Vec3& n) {
    float best = kInf;
    // Squared length of the direction seen from above. Near zero the ray runs along the axis, and
    // only the round ends can be met.
    const float a = d.x * d.x + d.z * d.z;
    if (a > 1e-12f) {
        const float b = o.x * d.x + o.z * d.z;
        const float c = o.x * o.x + o.z * o.z - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float tc = std::max(0.0f, (-b - std::sqrt(disc)) / a);
            const float y = o.y + tc * d.y;
            if (std::abs(y) <= half && (c >= 0 || tc == 0)) best = tc;
        }
    }
    // Each end ball counts only on its outer half, as the inner half is buried in the cylinder.
    // With half = 1, a hit on the top ball at y = 1.2 counts and one at y = 0.9 does not; the
    // small tolerance keeps hits on the seam.
    for (const float end : {-half, half}) {
        float ts = 0;
        const Vec3 c(0, end, 0);
        if (!raySphere(o - c, d, r, ts) || ts >= best) continue;
        const float y = o.y + ts * d.y;
        if (end > 0 ? y >= half - 1e-6f : y <= -half + 1e-6f) best = ts;
    }
    if (best == kInf) return false;
    t = best;
    const Vec3 p = o + d * t;
    // Points from the nearest spot on the segment to the hit, so it is level on the side and
    // radial on the ends. Its length is about r, not 1; RayWalk normalises it.
    n = p - Vec3(0, std::clamp(p.y, -half, half), 0);
    return true;
}

// Receives the objects whose bounds the ray may cross and keeps the nearest exact hit in `found`.
// It holds references to the filter and the result, so both must outlive the walk.
struct RayWalk final : btBroadphaseRayCallback {
    Vec3 origin, dir;
    float length;
    const RayFilter& filter;
    RayFound& found;
    RayWalk(Vec3 o, Vec3 d, float len, const RayFilter& f, RayFound& out)
        : origin(o), dir(d), length(len), filter(f), found(out) {
        // Bullet's tree walk reads the inverse direction, the signs and m_lambda_max straight from
        // this base class, so they must be filled before rayTest. A zero component gets a huge
        // inverse in place of a division by zero.
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Rigid bodies share this broadphase and their user pointer is a BodySlot, so the index
        // must be checked before the cast. Colliders riding on a body have objects of their own
        // and are still found.
        if (!o || o->getUserIndex() != kUserCollider) return true;
        auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
        if (!s->inWorld || !filter.accept(*s)) return true;
        // Candidates do not come sorted by distance, so the walk goes on after a hit, with the
        // best distance so far as the new limit. On an exact tie the first one met stays.
        const float limit = found.slot ? found.distance : length;
        float t = 0;
        Vec3 n(0);
        if (!IntersectRay(*s, origin, dir, limit, t, n) || (found.slot && t >= found.distance))
            return true;
        found.slot = s;
        found.distance = t;
        const float nl = glm::length(n);
        found.normal = nl > 0 ? n / nl : -dir;
        return true;
    }
};

struct QueryFilter final : RayFilter {
    std::uint32_t mask;
    bool triggers;
    QueryFilter(std::uint32_t m, bool t) : mask(m), triggers(t) {}
    bool accept(const ColliderSlot& s) const override {
        // The trigger flag is the one stored at the slot's last update, while the layer is read
        // from the object now; syncForRay relies on this when it skips movers.
        return (!s.trigger || triggers) && onLayer(s, mask);
    }
};

struct SphereQuery final : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask;
    bool triggers;
    const btCollisionObject* probe;
    std::vector<const ColliderSlot*> found;
    SphereQuery(std::uint32_t m, bool t, const btCollisionObject* p)
        : mask(m), triggers(t), probe(p) {}
    // Replaces Bullet's group and mask test. Triggers are added with an empty mask, so the default
    // test would drop them.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o->getUserIndex() != kUserCollider) return false;
        auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
        return s->inWorld && (!s->trigger || triggers) && onLayer(*s, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports points that are merely close, with a positive distance; exactly
        // touching (0) counts as overlap.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* o =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        // A collider can report several contact points and so be listed more than once;
        // OverlapSphere removes the repeats.
        if (o->getUserIndex() == kUserCollider)
            found.push_back(static_cast<const ColliderSlot*>(o->getUserPointer()));
        return 0;
    }
};

}  // namespace

// Works in the shape's own frame. Scale is already in the key's sizes, so only a turn and a shift
// are undone and t stays a world distance. `t` and `n` may be written even when the result is
// false.
bool IntersectRay(const ColliderSlot& s, Vec3 origin, Vec3 dir, float length, float& t, Vec3& n) {
    const Quat inv = glm::inverse(s.frame.rotation);
    const Vec3 o = inv * (origin - s.frame.position);
    const Vec3 d = inv * dir;
    bool hit = false;
    switch (s.key.type) {
        case ColliderShape::Type::Box:
            if (PointInside(s, origin)) return false;
            hit = rayBox(o, d, glm::max(s.key.dims, Vec3(kMinDim)), t, n);
            break;
        case ColliderShape::Type::Sphere:
            if (PointInside(s, origin)) return false;
            hit = raySphere(o, d, std::max(s.key.dims.x, kMinDim), t);
            n = o + d * t;
            break;
        case ColliderShape::Type::Capsule: {
            if (PointInside(s, origin)) return false;
            const float r = std::max(s.key.dims.x, kMinDim);
            // The key holds the end-to-end height, while rayCapsule wants half the inner segment:
            // height 2 and radius 0.5 give 0.5. A capsule shorter than its width gives 0, a ball.
            hit = rayCapsule(o, d, r, std::max(0.0f, s.key.dims.y * 0.5f - r), t, n);
            break;
        }
        case ColliderShape::Type::Mesh: {
            // Tested in world space on the slot's Bullet object, which must therefore exist. The
            // normal comes back in world space too, hence the early return past the final
            // rotation.
            const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            auto* obj = const_cast<btCollisionObject*>(s.object.get());
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), obj,
                                            obj->getCollisionShape(), obj->getWorldTransform(), cb);
            if (!cb.hasHit()) return false;
            t = cb.m_closestHitFraction * length;
            n = ToVec(cb.m_hitNormalWorld);
            return true;
        }
        default:
            return false;
    }
    if (!hit || t > length) return false;
    n = s.frame.rotation * n;
    return true;
}

// Does no syncing, so callers bring the world up to date first. `dir` must be of unit length, or
// the distances would be wrong.
bool PhysicsWorld::castRay(Vec3 origin, Vec3 dir, float length, const RayFilter& filter,
                           RayFound& found) const {
    found = RayFound{};
    RayWalk walk(origin, dir, length, filter, found);
    broadphase_->rayTest(ToBt(origin), ToBt(origin + dir * length), walk);
    return found.slot != nullptr;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, TriggerInteraction q) {
    hit = RaycastHit{};
    // Written as !(x > 0) so that NaN is refused as well. An infinite maxDistance passes and is
    // cut to kMaxRayLength below.
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance > 0)) return false;
    const float len = glm::length(direction);
    if (!(len > 1e-12f)) return false;
    const Vec3 dir = direction / len;
    const bool triggers = hitsTriggers(q);
    syncForRay(layerMask, triggers);
    // Handlers run here may remove colliders, so this has to come before the cast: `found` holds a
    // bare slot pointer that is read right after it.
    flushEvents();
    RayFound found;
    if (!castRay(origin, dir, std::min(maxDistance, kMaxRayLength),
                 QueryFilter(layerMask, triggers), found))
        return false;
    hit.collider = found.slot->collider;
    hit.gameObject = &found.slot->collider->gameObject();
    hit.distance = found.distance;
    hit.point = origin + dir * found.distance;
    hit.normal = found.normal;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                   std::uint32_t layerMask, TriggerInteraction q) {
    std::vector<Collider*> out;
    if (!IsFinite(center) || !std::isfinite(radius) || radius < 0) return out;
    // Static colliders are read again only if that has not happened this frame; moving ones and
    // bodies are checked on each call.
    ensureSynced(false);
    flushEvents();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    SphereQuery cb(layerMask, hitsTriggers(q), &probe);
    world_->contactTest(&probe, cb);
    // Sorting by registration makes the result independent of Bullet's order and puts repeats side
    // by side, which std::unique needs.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (const ColliderSlot* s : cb.found) out.push_back(s->collider);
    return out;
}

// ---- The current scene's queries ----------------------------------------------------------

namespace Physics {

namespace {
// Null when there is no current engine or it has no scene; the two functions below then report
// nothing found.
PhysicsWorld* currentWorld() {
    if (!Engine::HasCurrent()) return nullptr;
    Scene* s = Engine::Current().scene();
    return s ? &s->System<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
             std::uint32_t layerMask, TriggerInteraction q) {
    PhysicsWorld* w = currentWorld();
    // Without a world `hit` is left as it was, whereas the member function clears it first, so
    // read it only after a true result.
    return w && w->Raycast(origin, direction, maxDistance, hit, layerMask, q);
}

std::vector<Collider*> OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                     TriggerInteraction q) {
    PhysicsWorld* w = currentWorld();
    return w ? w->OverlapSphere(center, radius, layerMask, q) : std::vector<Collider*>{};
}

}  // namespace Physics

}  // namespace hf
