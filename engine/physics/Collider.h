// Colliders: the shapes physics, ray casts, trigger volumes and the navigation bake see.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace hf {

class PhysicsWorld;
struct ColliderSlot;

// A surface's friction. Stored and dumped; Bullet uses dynamicFriction for rigid bodies.
struct PhysicsMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    bool operator==(const PhysicsMaterial&) const = default;
};

// What the ground is made of, for the sound of steps on it ("Concrete", "Wood", "Grass").
enum class Surface : int { Concrete = 0, Wood = 1, Grass = 2 };

template <>
struct EnumNames<Surface> {
    static constexpr bool kNamed = true;
    static const std::vector<std::pair<Surface, const char*>>& names();
};

// Scene files give a material as {"dynamicFriction": 0.6, "staticFriction": 0.6}.
// What a collider is made of, in its object's own frame (before the object's scale).
struct ColliderShape {
    enum class Type { None, Box, Sphere, Capsule, Mesh };
    Type type = Type::None;
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};  // box: full size; sphere: x = radius; capsule: x = radius, y = height
    const std::vector<Vec3>* vertices = nullptr;  // mesh only
    const std::vector<int>* triangles = nullptr;
    bool upright = false;  // ignores the object's rotation (the character capsule)
};

class Collider : public Component {
    HF_COMPONENT(Collider)
public:
    static void Describe(TypeBuilder<Collider>& t);
    ~Collider() override;

    // A trigger volume reports who enters, stays and leaves instead of blocking.
    bool isTrigger = false;
    // What the shape's faces are made of; the player's footsteps play its set.
    Surface surface = Surface::Concrete;
    // A collider without a rigid body on its object or a parent (and not the character
    // capsule) never moves: the world does not update its bounds every step, and the
    // navigation bake uses it.
    bool isStatic() const;

    // The shape in world space as triangles (appends to the lists), for the navigation bake.
    // Triangles wind counter-clockwise seen from outside.
    virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

    virtual ColliderShape shape() const = 0;
    // Why the shape cannot be built from the fields as they are, or "" when it can.
    virtual std::string shapeProblem() const { return ""; }

    const PhysicsMaterial& material() const { return material_; }
    void setMaterial(PhysicsMaterial m) { material_ = m; }

    void EngineAttach() override;
    void EngineDetach() override;
    void EngineActiveChanged() override;

protected:
    PhysicsWorld* world() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsMaterial material_;
    PhysicsWorld* world_ = nullptr;
    ColliderSlot* slot_ = nullptr;
};

// A box of `size` around `center` (both in the object's frame, scaled with the object).
class BoxCollider : public Collider {
    HF_COMPONENT(BoxCollider)
public:
    static void Describe(TypeBuilder<BoxCollider>& t);
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
    ColliderShape shape() const override;
};

// A sphere; the radius scales with the largest of the object's scale components.
class SphereCollider : public Collider {
    HF_COMPONENT(SphereCollider)
public:
    static void Describe(TypeBuilder<SphereCollider>& t);
    float radius = 0.5f;
    Vec3 center{0, 0, 0};
    ColliderShape shape() const override;
};

// A capsule along the object's local y: `height` from end to end, rounded ends of `radius`.
class CapsuleCollider : public Collider {
    HF_COMPONENT(CapsuleCollider)
public:
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    float radius = 0.5f;
    float height = 2;
    Vec3 center{0, 0, 0};
    ColliderShape shape() const override;
};

// A static triangle mesh given inline. Bad indices are reported when the object enters the
// scene (naming the object) and leave the collider out of the world. The mesh is rebuilt when
// the lists are replaced or change length; call MeshChanged() after editing them in place.
class MeshCollider : public Collider {
    HF_COMPONENT(MeshCollider)
public:
    static void Describe(TypeBuilder<MeshCollider>& t);
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    ColliderShape shape() const override;
    std::string shapeProblem() const override;
    void MeshChanged() { ++version_; }
    int version() const { return version_; }

private:
    int version_ = 0;
};

// Whether `object` itself carries a trigger volume (a collider with isTrigger) that others can
// walk into.
bool HasTriggerVolume(const GameObject& object);

}  // namespace hf
