// Components: the behaviours attached to scene objects, and the points at which the engine
// calls them. The frame order itself is written down in Engine.cpp (Engine::Frame).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace hf {

class CheckReport;
class Collider;
class Engine;
struct TypeInfo;
template <class T>
class TypeBuilder;

class Component : public Object {
public:
    ~Component() override = default;

    virtual const TypeInfo& typeInfo() const = 0;
    // The description every component type extends (its "enabled" field).
    static const TypeInfo& StaticType();

    // The enabled flag: a disabled component gets no frame or physics-step callbacks.
    // Change it with SetEnabled so engine pieces (colliders, agents, sources) follow at once.
    bool enabled = true;
    void SetEnabled(bool on) {
        if (enabled == on) return;
        enabled = on;
        EngineActiveChanged();
    }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Scene& scene() const { return owner_->scene(); }
    Engine& engine() const;
    bool activeAndEnabled() const { return enabled && owner_->activeInHierarchy(); }
    bool created() const { return created_; }
    bool started() const { return started_; }

    // Lifecycle. Creation runs once, when the object is first active in the scene. Start runs
    // once in the component's life, before its first frame, the first time its object is
    // active. Nothing runs on enable, disable or removal.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerLeave(Collider&) {}

    // Adds a line to `report` for each piece of scene content this component relies on and
    // cannot find (a tag nothing carries, an animator state that does not exist, a reference
    // left empty). Runs after the scene has loaded and entered; it must change nothing.
    virtual void Check(CheckReport& /*report*/) const {}
    // True when the scene's load already reported `field` of this component (Check, or a field
    // its type Needs): a component meeting that gap in play then says nothing more.
    bool ReportedAtLoad(std::string_view field) const;
    // The scene file was saved while it played and this component's object, on the player, is
    // built again (Engine::ReloadSceneNow): take over from `old`, of the same type, what the
    // player should not lose (the angle it looks at). Runs before the new scene enters.
    virtual void KeepOnReload(const Component& /*old*/) {}

    // Which of OnFrame and OnPhysicsStep the component's type defines (kFrameCallback,
    // kPhysicsStepCallback): the scene calls only those. HF_COMPONENT fills it in; a type
    // that does not declare its own (a subclass of a component type) is taken to have both.
    enum : unsigned { kFrameCallback = 1, kPhysicsStepCallback = 2, kAllCallbacks = 3 };
    virtual unsigned callbacks() const { return kAllCallbacks; }

    // Engine pieces (colliders, agents, sources) hook these to tie themselves to their
    // back-ends; game components leave them alone.
    virtual void EngineAttach() {}
    virtual void EngineDetach() {}
    virtual void EngineActiveChanged() {}

    // Timed sequences owned by this component (see Sequence.h).
    void StartSequence(std::string name, Sequence seq);
    void StopSequences(const std::string& name);
    void StopAllSequences();

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool created_ = false;
    bool started_ = false;
};

// The callbacks a component type (or a base between it and Component) declares: a type that
// declares none names Component's own empty ones.
template <class T>
constexpr unsigned CallbacksDefinedBy() {
    using Plain = void (Component::*)();
    unsigned mask = 0;
    if (!std::is_same_v<decltype(&T::OnFrame), Plain>) mask |= Component::kFrameCallback;
    if (!std::is_same_v<decltype(&T::OnPhysicsStep), Plain>) mask |= Component::kPhysicsStepCallback;
    return mask;
}

// Declares the registry hooks of a component type; pair with HF_DEFINE_COMPONENT in the .cpp.
// The type must provide `static void Describe(TypeBuilder<T>&)`.
#define HF_COMPONENT(T)                                     \
public:                                                     \
    using Self = T;                                         \
    static const ::hf::TypeInfo& StaticType();              \
    const ::hf::TypeInfo& typeInfo() const override {       \
        return StaticType();                                \
    }                                                       \
    unsigned callbacks() const override {                   \
        return typeid(*this) == typeid(T)                   \
                   ? ::hf::CallbacksDefinedBy<T>()          \
                   : ::hf::Component::kAllCallbacks;        \
    }

}  // namespace hf
