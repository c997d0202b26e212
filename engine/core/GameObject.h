// Scene objects: name, tag, layer, active flags, transform and components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace hf {

class Component;
class GameObject;
class Scene;
struct TypeInfo;

// Position, rotation and scale relative to the parent, with world-space views of them.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition{0, 0, 0};
    Quat localRotation = IdentityQuat();
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
    void setEulerAngles(Vec3 e) { setRotation(EulerToQuat(e)); }
    void setLocalEulerAngles(Vec3 e) { localRotation = EulerToQuat(e); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    // Turns so that forward points at `target`, keeping world up as up.
    void LookAt(Vec3 target);
    // Composes a turn of `eulerDegrees` after the current rotation, in the object's own frame.
    void RotateSelf(Vec3 eulerDegrees);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    const std::vector<GameObject*>& children() const;

    // Matrix from local space to world space.
    glm::mat4 localToWorld() const;

private:
    GameObject& owner_;
};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Unique within the process run; the trace names objects by path and id.
    std::uint64_t id() const { return id_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active; templates are never active in the hierarchy.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activates or deactivates; deactivation ends the timed sequences of every component
    // that leaves the active hierarchy.
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents; keepWorld keeps the world position and rotation.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    GameObject* FindChild(std::string_view name) const;

    // "Root/Child/Grandchild"; templates start with "@".
    std::string path() const;
    bool isTemplate() const { return template_; }
    // Made by copying a template (or another object) while the game runs, as a spawned
    // wanderer and everything below it are: copies share their paths.
    bool isCopy() const { return copy_; }
    bool removed() const { return removed_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(std::make_unique<T>()));
    }

    Component* GetComponent(const TypeInfo& type) const;
    // Depth-first pre-order over this object and its descendants, inactive ones included
    // when asked.
    Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive = true) const;
    Component* GetComponentInParent(const TypeInfo& type) const;
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    template <class T>
    T* GetComponentInParent() const {
        return static_cast<T*>(GetComponentInParent(T::StaticType()));
    }

private:
    friend class Scene;
    friend class Transform;
    void refreshActiveInHierarchy();

    Scene& scene_;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool copy_ = false;
    bool entered_ = false;
    bool removed_ = false;
    std::uint64_t id_ = 0;
};

}  // namespace hf
