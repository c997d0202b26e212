// Collider components: their fields, their shapes and their ties to the scene's physics world.
#include "engine/physics/Collider.h"

#include "engine/core/Registry.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace hf {

// How the records of this file read from scene data and write to the dump.
template <>
struct Codec<PhysicsMaterial> {
    static constexpr const char* kind = "material";
    static std::optional<std::string> read(const json& v, FieldContext& ctx, PhysicsMaterial& out);
    static json write(const PhysicsMaterial& v);
};

// Works on a copy of `out`, so a key that is left out keeps the value already there:
// {"dynamicFriction": 0.2} read over the defaults gives 0.2 and 0.6. An empty object changes
// nothing.
std::optional<std::string> Codec<PhysicsMaterial>::read(const json& v, FieldContext& ctx,
                                                        PhysicsMaterial& out) {
    if (!v.is_object()) return "expected {\"dynamicFriction\": x, \"staticFriction\": y}";
    PhysicsMaterial m = out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        // Points at the member the key names, so both keys share the reading and the checks below;
        // null marks an unknown key.
        float* slot = it.key() == "dynamicFriction"  ? &m.dynamicFriction
                      : it.key() == "staticFriction" ? &m.staticFriction
                                                     : nullptr;
        if (!slot) return "unknown material key \"" + it.key() + "\"";
        if (auto e = Codec<float>::read(it.value(), ctx, *slot)) return it.key() + ": " + *e;
        // The negative number is already in `m` by now, but returning here keeps it out of `out`.
        if (*slot < 0) return it.key() + ": friction cannot be negative";
    }
    // Reached only when every key passed, so a failed read never leaves a half-changed material.
    out = m;
    return std::nullopt;
}

json Codec<PhysicsMaterial>::write(const PhysicsMaterial& v) {
    return {{"dynamicFriction", v.dynamicFriction}, {"staticFriction", v.staticFriction}};
}

HF_DEFINE_COMPONENT(Collider, ::hf::Component)
HF_DEFINE_COMPONENT(BoxCollider, ::hf::Collider)
HF_DEFINE_COMPONENT(SphereCollider, ::hf::Collider)
HF_DEFINE_COMPONENT(CapsuleCollider, ::hf::Collider)
HF_DEFINE_COMPONENT(MeshCollider, ::hf::Collider)

const std::vector<std::pair<Surface, const char*>>& EnumNames<Surface>::names() {
    // Built on the first call and kept, so the returned reference stays valid. A new Surface value
    // needs its entry here too.
    static const std::vector<std::pair<Surface, const char*>> n = {
        {Surface::Concrete, "Concrete"}, {Surface::Wood, "Wood"}, {Surface::Grass, "Grass"}};
    return n;
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.HF_FIELD(isTrigger)
        .Doc("reports who enters, stays and leaves instead of blocking")
        .HF_FIELD(surface)
        .Doc("what the ground is made of (Concrete, Wood, Grass): the footsteps on it")
        .Field("material", &Collider::material_)
        .Doc("surface friction, as dynamicFriction and staticFriction");
}

Collider::~Collider() = default;

// Worked out afresh on each call, so the answer changes when a rigid body is added to or removed
// from the object or a parent.
bool Collider::isStatic() const {
    // The character capsule moves without needing a rigid body, so the search below alone would
    // take it for static.
    if (shape().upright) return false;
    return gameObject().GetComponentInParent<RigidBody>() == nullptr;
}

// From here until EngineDetach `world_` is set, which is what the other two hooks test.
void Collider::EngineAttach() {
    world_ = &scene().System<PhysicsWorld>();
    world_->AddCollider(*this);
}

void Collider::EngineDetach() {
    if (!world_) return;
    PhysicsWorld* w = world_;
    // Cleared before the removal: while RemoveCollider runs, world() is already null and
    // EngineActiveChanged does nothing. A second detach returns at the check above.
    world_ = nullptr;
    w->RemoveCollider(*this);
}

void Collider::EngineActiveChanged() {
    if (world_) world_->ColliderChanged(*this);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.HF_FIELD(size, {0, kSizeLimit})
        .Doc("full size of the box along each axis, metres")
        .HF_FIELD(center, {-kSizeLimit, kSizeLimit})
        .Doc("the box's middle, relative to the object");
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Box;
    s.center = center;
    s.size = size;
    return s;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.HF_FIELD(radius, {0, kSizeLimit})
        .Doc("radius of the sphere, metres")
        .HF_FIELD(center, {-kSizeLimit, kSizeLimit})
        .Doc("the sphere's middle, relative to the object");
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Sphere;
    s.center = center;
    // Only x carries meaning for a sphere.
    s.size = {radius, 0, 0};
    return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.HF_FIELD(radius, {0, kSizeLimit})
        .Doc("radius of the capsule, metres")
        .HF_FIELD(height, {0, kSizeLimit})
        .Doc("full height of the capsule, metres")
        .HF_FIELD(center, {-kSizeLimit, kSizeLimit})
        .Doc("the capsule's middle, relative to the object");
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Capsule;
    s.center = center;
    // The height includes the rounded ends: with radius 0.5 and height 2, the straight part is 2 -
    // 2 * 0.5 = 1. `upright` stays false, so this capsule turns with its object.
    s.size = {radius, height, 0};
    return s;
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.HF_FIELD(vertices)
        .Doc("the mesh's corner points, in the object's space")
        .HF_FIELD(triangles)
        .Doc("the mesh's triangles, three vertex indices each");
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Mesh;
    // Pointers to this component's own lists, not copies: the shape must not outlive the collider,
    // and it sees later edits to them.
    s.vertices = &vertices;
    s.triangles = &triangles;
    return s;
}

// Reports the first problem found. Empty lists pass, as 0 is a multiple of 3 and the loop has
// nothing to check.
std::string MeshCollider::shapeProblem() const {
    if (triangles.size() % 3 != 0)
        return "\"triangles\" holds " + std::to_string(triangles.size()) +
               " indices, not a multiple of 3";
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const int v = triangles[i];
        // With 4 vertices the valid indices are 0 to 3, so a 4 is reported. Negative values are
        // tested before the cast to an unsigned type.
        if (v < 0 || static_cast<std::size_t>(v) >= vertices.size())
            return "triangle index " + std::to_string(v) + " (item " + std::to_string(i) +
                   " of \"triangles\") is out of range: there are " +
                   std::to_string(vertices.size()) + " vertices";
    }
    return "";
}

// Looks at the object's own components, not at its parents or children, and goes by the flag
// alone: a disabled trigger collider counts too.
bool HasTriggerVolume(const GameObject& object) {
    for (const auto& c : object.components())
        if (const auto* col = dynamic_cast<const Collider*>(c.get()); col && col->isTrigger)
            return true;
    return false;
}

}  // namespace hf
