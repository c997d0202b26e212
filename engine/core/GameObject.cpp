// Scene objects and their transforms.
#include "engine/core/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

// ---- Transform ----

glm::mat4 Transform::localToWorld() const {
    // Applied right to left: a point is scaled, then rotated, then moved. With scale 2, no
    // rotation and position (5, 0, 0), local (1, 0, 0) becomes (7, 0, 0).
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1), localScale);
    // Recurses to the root with nothing cached, so a change to an ancestor shows at the next call
    // and the cost grows with depth.
    if (const Transform* p = parent()) return p->localToWorld() * m;
    return m;
}

Vec3 Transform::position() const {
    if (const Transform* p = parent()) return p->TransformPoint(localPosition);
    return localPosition;
}

// Composes rotations only, parent first; scale plays no part, unlike in position().
Quat Transform::rotation() const {
    if (const Transform* p = parent()) return p->rotation() * localRotation;
    return localRotation;
}

void Transform::setPosition(Vec3 world) {
    if (const Transform* p = parent())
        localPosition = p->InverseTransformPoint(world);
    else
        localPosition = world;
}

void Transform::setRotation(Quat world) {
    // World rotation is parent times local, so local is the parent's inverse times world.
    // Normalising keeps rounding errors from building up.
    if (const Transform* p = parent())
        localRotation = glm::normalize(glm::inverse(p->rotation()) * world);
    else
        localRotation = glm::normalize(world);
}

void Transform::LookAt(Vec3 target) {
    const Vec3 dir = target - position();
    // Compares squared length, so a target closer than about 1e-6 units gives no usable direction
    // and the rotation stays as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(LookRotation(dir, kUp));
}

void Transform::RotateSelf(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    localRotation = glm::normalize(localRotation * EulerToQuat(eulerDegrees));
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // The w of 1 makes the translation count, so this suits points and not directions.
    return Vec3(localToWorld() * glm::vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return Vec3(glm::inverse(localToWorld()) * glm::vec4(world, 1.0f));
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

const std::vector<GameObject*>& Transform::children() const {
    return owner_.children();
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(scene), id_(scene.nextObjectId()) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before the object has entered the scene only its own flag is recorded, with no trace and no
    // notice to the scene.
    if (!entered_) return;
    Trace& trace = scene_.engine().trace();
    if (trace.enabled())
        trace.Emit(active ? "object_activated" : "object_deactivated",
                   {{"object", path()}, {"id", id_}});
    scene_.activeChanged(*this);
}

void GameObject::refreshActiveInHierarchy() {
    // A root has no parent to ask, so it stands on having entered the scene and not being a
    // template. Descendants inherit that answer through their parent's flag.
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (entered_ && !template_);
    activeInHierarchy_ = activeSelf_ && parentActive && !removed_;
    // Runs after this object's flag is set, because each child reads it.
    for (GameObject* c : children_) c->refreshActiveInHierarchy();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused as well as
    // to a descendant.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, since world values are computed through the parent chain.
    const Vec3 pos = transform_.position();
    const Quat rot = transform_.rotation();
    auto& from = parent_ ? parent_->children_ : scene_.roots_;
    std::erase(from, this);
    parent_ = newParent;
    if (newParent)
        newParent->children_.push_back(this);
    else
        scene_.roots_.push_back(this);
    // Under an unrotated, unscaled parent at x = 3, an object at world x = 5 gets local x = 2.
    // localScale is left alone, so world size can change.
    if (keepWorld) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    if (entered_) scene_.activeChanged(*this);
}

// Looks at direct children only, inactive ones included; the first match in child order wins.
GameObject* GameObject::FindChild(std::string_view n) const {
    for (GameObject* c : children_)
        if (c->name == n) return c;
    return nullptr;
}

std::string GameObject::path() const {
    // One pass up to size the path and one to fill it, so a deep object costs its depth, not
    // its depth squared.
    std::size_t length = 0;
    const GameObject* root = this;
    for (const GameObject* o = this; o; o = o->parent_) {
        length += o->name.size() + 1;
        root = o;
    }
    const std::size_t prefix = root->template_ ? 1 : 0;
    // Each name counted one separator, one too many. "Root/Child" gives 5 + 6 - 1 = 10 characters,
    // or 11 with the template's "@". Filling with '/' puts the separators in place beforehand.
    std::string p(prefix + length - 1, '/');
    if (prefix) p[0] = '@';
    std::size_t end = p.size();
    for (const GameObject* o = this; o; o = o->parent_) {
        end -= o->name.size();
        p.replace(end, o->name.size(), o->name);
        // At the root, end equals prefix and must not step back; without a prefix it would wrap
        // below zero.
        if (end > prefix) --end;  // the separator before this name
    }
    return p;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    const TypeInfo& t = c->typeInfo();
    // Walks up the base types so that inherited fields are bound to this component too.
    for (const TypeInfo* ti = &t; ti; ti = ti->base)
        for (const FieldInfo& f : ti->fields)
            if (f.bind) f.bind(*c);
    components_.push_back(std::move(component));
    if (entered_) scene_.componentAdded(*c);
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->alive() && c->typeInfo().IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    // An inactive object ends the search for its whole subtree, since nothing below it can be
    // active in the hierarchy.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (Component* c = GetComponent(type)) return c;
    for (GameObject* child : children_)
        if (Component* c = child->GetComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

Component* GameObject::GetComponentInParent(const TypeInfo& type) const {
    // Starts at this object, so its own component wins over an ancestor's; active state is not
    // considered.
    for (const GameObject* o = this; o; o = o->parent_)
        if (Component* c = o->GetComponent(type)) return c;
    return nullptr;
}

}  // namespace hf
