// Bullet-side bookkeeping shared by the physics module's sources (not for other modules).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace hf {

class RigidBody;

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// What a Bullet object stands for (its user index); the user pointer is the slot.
enum : int { kUserCollider = 1, kUserBody = 2 };

// Broadphase groups. Only the simulation needs Bullet's own pairs; queries and trigger
// contacts filter for themselves, so query-only objects pair with nothing.
namespace group {
inline constexpr int kStatic = 1 << 6;     // solid static colliders
inline constexpr int kDynamic = 1 << 7;    // simulated bodies
inline constexpr int kKinematic = 1 << 8;  // bodies following their transform
inline constexpr int kCapsule = 1 << 9;    // character capsules (pushed into by bodies)
inline constexpr int kQuery = 1 << 10;     // triggers and colliders riding on bodies
}  // namespace group

enum class SlotKind { Static, Moving, Capsule };

// Where a collider's shape sits in the world: its centre, its turn and the object's scale.
struct ShapeFrame {
    Vec3 position{0, 0, 0};
    Quat rotation = IdentityQuat();
    Vec3 scale{1, 1, 1};
    bool operator==(const ShapeFrame&) const = default;
};

// Follows the parent chain with the same formulas as Transform's matrices (scale is the
// product of the local scales, which is exact without shear).
inline ShapeFrame FrameOf(const GameObject& o, Vec3 localPoint) {
    const Transform& t = o.transform();
    ShapeFrame f;
    f.position = t.localPosition + t.localRotation * (t.localScale * localPoint);
    f.rotation = t.localRotation;
    f.scale = t.localScale;
    for (const GameObject* a = o.parent(); a; a = a->parent()) {
        const Transform& p = a->transform();
        f.position = p.localPosition + p.localRotation * (p.localScale * f.position);
        f.rotation = p.localRotation * f.rotation;
        f.scale = p.localScale * f.scale;
    }
    return f;
}

// The size of a shape once the object's scale is applied (what Bullet is given).
struct ShapeKey {
    ColliderShape::Type type = ColliderShape::Type::None;
    Vec3 dims{0, 0, 0};  // box: half extents; sphere: x radius; capsule: x radius, y height
    Vec3 meshScale{1, 1, 1};
    const void* meshData = nullptr;
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    int meshVersion = 0;
    bool operator==(const ShapeKey&) const = default;
};

// Half the end-to-end height of a capsule's key (a capsule shorter than its width is a ball).
inline float CapsuleHalfHeight(const ShapeKey& k) {
    return std::max(k.dims.y * 0.5f, std::max(k.dims.x, 1e-3f));
}

ShapeKey MakeShapeKey(const Collider& c, const ColliderShape& shape, Vec3 scale);
// A Bullet shape and the mesh arrays it reads.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
};
// False when the fields make no shape (Collider::shapeProblem says why).
bool BuildShape(const ShapeKey& key, const ColliderShape& shape, BuiltShape& out);

// One link of an object's parent chain as it was when a slot last followed it.
struct ChainLink {
    const GameObject* object;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// An object's parent chain as a slot last followed it: the first links are kept in place,
// since this is read for every static collider on every step.
struct Chain {
    static constexpr std::size_t kInline = 3;
    ChainLink near[kInline];
    std::vector<ChainLink> far;
    std::size_t count = 0;
    const ChainLink& operator[](std::size_t i) const {
        return i < kInline ? near[i] : far[i - kInline];
    }
};

// Equal bits are surely equal values, and the compare is a few loads. Values that compare
// equal with other bits (0 and -0) only fall through to the full recomputation, which then
// finds nothing changed.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Cheap "has anything moved?" checks before the world transform is worked out again.
inline bool SameChain(const Chain& chain, const GameObject& o) {
    std::size_t i = 0;
    for (const GameObject* g = &o; g; g = g->parent(), ++i) {
        if (i >= chain.count) return false;
        const ChainLink& l = chain[i];
        const Transform& t = g->transform();
        if (l.object != g || !SameBits(l.position, t.localPosition) ||
            !SameBits(l.rotation, t.localRotation) || !SameBits(l.scale, t.localScale))
            return false;
    }
    return i == chain.count;
}

inline void TakeChain(Chain& chain, const GameObject& o) {
    chain.count = 0;
    chain.far.clear();
    for (const GameObject* g = &o; g; g = g->parent()) {
        const Transform& t = g->transform();
        const ChainLink l{g, t.localPosition, t.localRotation, t.localScale};
        if (chain.count < Chain::kInline)
            chain.near[chain.count] = l;
        else
            chain.far.push_back(l);
        ++chain.count;
    }
}

inline bool SameInputs(const ColliderShape& a, const ColliderShape& b) {
    return a.type == b.type && SameBits(a.center, b.center) && SameBits(a.size, b.size) &&
           a.vertices == b.vertices && a.triangles == b.triangles && a.upright == b.upright;
}

struct ColliderSlot {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    SlotKind kind = SlotKind::Static;
    bool trigger = false;
    bool inWorld = false;
    // Out of the world but keeping its trigger contacts: a character capsule switched off
    // (the player frozen by a menu, a cutscene or a checkpoint) has not left the volumes it
    // stands in. They are settled on the first step after it is back.
    bool held = false;
    bool upright = false;
    ShapeKey key;
    BuiltShape built;
    std::unique_ptr<btCollisionObject> object;
    ShapeFrame frame;  // last frame applied to the Bullet object
    // What the frame and the key were worked out from.
    Chain chain;
    ColliderShape inputs;
    bool inputTrigger = false;
    std::string lastError;

    bool moving() const { return kind != SlotKind::Static; }
};

struct BodySlot {
    RigidBody* body = nullptr;
    GameObject* object = nullptr;
    int depth = 0;
    bool inWorld = false;
    bool kinematic = false;
    float mass = 0;
    bool gravity = true;
    // The solid colliders of the body's object and their sizes when the body was built.
    std::vector<std::pair<std::uint64_t, ShapeKey>> members;  // by registration
    std::vector<BuiltShape> memberBuilt;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    Vec3 writtenPosition{0, 0, 0};
    Quat writtenRotation = IdentityQuat();
    Vec3 writtenVelocity{0, 0, 0};
    // The parent chain a kinematic body's pose was last taken from: unchanged, the pose is too.
    Chain chain;
};

// A trigger pair touching; a < b by registration.
struct Contact {
    std::uint64_t a = 0, b = 0;
    ColliderSlot* sa = nullptr;
    ColliderSlot* sb = nullptr;
    bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Contact& o) const { return a == o.a && b == o.b; }
};

// A trigger notification waiting to be delivered.
struct PhysicsWorld::Event {
    enum class Kind { Enter, Stay, Leave };
    Kind kind = Kind::Enter;
    Ref<Collider> trigger;
    Ref<Collider> other;
    std::uint64_t a = 0, b = 0;  // the pair, to check it still touches before an enter or stay
    bool toTrigger = true;       // false when that side is being removed
    bool toOther = true;
    std::string triggerPath, otherPath;  // for the trace
};

// Which colliders a ray cast may hit.
struct RayFilter {
    virtual ~RayFilter() = default;
    virtual bool accept(const ColliderSlot& s) const = 0;
};

struct RayFound {
    const ColliderSlot* slot = nullptr;
    float distance = 0;
    Vec3 normal{0, 0, 0};
};

// Where a ray (unit `dir`) first enters the shape of `s` within `length`; false when it misses
// or starts inside. Exact for boxes, spheres and capsules; Bullet's own test for meshes.
bool IntersectRay(const ColliderSlot& s, Vec3 origin, Vec3 dir, float length, float& t, Vec3& n);

// Is `p` (world space) strictly inside the convex shape of `s`?
bool PointInside(const ColliderSlot& s, Vec3 p);

// True for `o` or any of its ancestors being `root`.
inline bool IsWithin(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

}  // namespace hf
