// A scene: its objects, its templates and the per-scene systems (physics, navigation, audio).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hf {

class Engine;

// A per-scene back-end (the physics world, the navigation mesh and crowd, the audio mixer).
// Created on first use through Scene::System<T>(); the frame calls these at fixed points.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Lower runs first (physics 0, navigation 10, audio 20).
    virtual int order() const { return 100; }
    // After the scene file is loaded and every object has entered (navmesh baking).
    virtual void SceneLoaded() {}
    // One fixed physics step: simulate, then report trigger contacts.
    virtual void PhysicsStep(float /*fixedDt*/) {}
    // Once per frame after the components' frame callbacks (crowd, audio clocks).
    virtual void Frame(float /*dt*/, float /*unscaledDt*/) {}
    // The system's own part of the dump.
    virtual void Dump(nlohmann::json& /*engineState*/) const {}
};

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    // The file the scene came from ("" for a scene built in code).
    std::string file;
    // Whether that file is one of the examples (content/examples), not a shipped scene.
    bool example = false;

    // ---- Building ----
    // A new object under `parent` (or at the root). It does not enter the scene until
    // Enter() is called on it or its root; until then no lifecycle runs.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A template root: never active, copied with Instantiate.
    GameObject* CreateTemplate(std::string name);
    // Brings a built root (and its subtree) into the scene: engine pieces attach, and the
    // active ones run their creation callbacks.
    void Enter(GameObject& root);
    // Brings every built root in: all engine pieces attach, the systems see the loaded scene
    // (the navigation mesh is baked), then the active objects run their creation callbacks.
    void EnterAll();
    // Creates and enters an object with one call; the usual path for code and tests.
    GameObject* Spawn(std::string name, GameObject* parent = nullptr);

    // Copies `original` (a template or any object) with its components and children. The copy
    // is placed at the root, at the original's world position unless one is given.
    GameObject* Instantiate(const GameObject& original, const Vec3* position = nullptr,
                            const Quat* rotation = nullptr);
    // The same, with the copy a child of `parent` (nullptr: the root) before it enters, so
    // its creation callbacks and engine pieces (colliders, agents) start where it stays. A
    // given position and rotation are in world space; without them a copy under a parent
    // keeps the original's local position and rotation, now relative to that parent. It
    // enters with its parent: at once when the parent has entered, else when the parent does.
    // Returns nullptr, copying nothing, for a removed parent, and past the copying limits
    // below (each logged the first time the scene reaches it).
    GameObject* Instantiate(const GameObject& original, GameObject* parent,
                            const Vec3* position = nullptr, const Quat* rotation = nullptr);

    // ---- Removal ----
    // Gone at once from the hierarchy and every query; memory is released at the frame's end.
    void RemoveNow(GameObject& object);
    // Removed at the end of the frame in which `delay` seconds of game time have passed.
    void Remove(GameObject& object, float delay = 0);

    // ---- Queries (active objects only unless said) ----
    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::vector<GameObject*>& templates() const { return templates_; }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    std::size_t CountWithTag(std::string_view tag) const;
    // "A/B/C" from the root; "@T/B" inside template T. Inactive objects included.
    GameObject* FindByPath(std::string_view path) const;
    Component* FindComponent(const TypeInfo& type, bool includeInactive = false) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        return static_cast<T*>(FindComponent(T::StaticType(), includeInactive));
    }
    // Every entered component, in creation order (removed ones until the frame's end).
    const std::vector<Component*>& components() const { return components_; }
    // Depth-first pre-order over every object in the scene (not templates).
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    // ---- Systems ----
    template <class S>
    S& System() {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(S))) return static_cast<S&>(*s.system);
        auto sys = std::make_unique<S>(*this);
        S& ref = *sys;
        addSystem(std::type_index(typeid(S)), std::move(sys));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(S))) return static_cast<S*>(s.system.get());
        return nullptr;
    }
    void ForEachSystem(const std::function<void(SceneSystem&)>& fn) const;

    // ---- Called by the engine's frame ----
    void RunPhysicsStepCallbacks();
    void RunStarts();
    void RunFrameCallbacks();
    // Pending removals that are due, then release of everything removed.
    void EndOfFrame(double now);

    std::uint64_t nextObjectId() { return ++objectIds_; }

    // What copying may make: per frame, and in all.
    static constexpr std::size_t kMaxCopiesPerFrame = 100;
    static constexpr std::size_t kMaxObjects = 100000;

private:
    friend class GameObject;
    struct SystemSlot {
        std::type_index type;
        std::unique_ptr<SceneSystem> system;
    };
    void addSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
    // The systems as they are now, in their order: a pass over them that may add one walks this.
    std::vector<SceneSystem*> systemsNow() const;
    void activeChanged(GameObject& object);
    void activeChanged(const std::vector<GameObject*>& roots);
    void componentAdded(Component& component);
    void collectSubtree(GameObject& root, std::vector<GameObject*>& out) const;

    Engine& engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
    std::vector<Component*> components_;
    // Subsets of components_ in the same order: those whose type has a frame or a physics-step
    // callback, and those not started yet, so each pass walks only what it may call.
    std::vector<Component*> frameCallbacks_;
    std::vector<Component*> stepCallbacks_;
    std::vector<Component*> unstarted_;
    void addToLists(Component& c);
    std::vector<SystemSlot> systems_;
    struct PendingRemoval {
        Ref<GameObject> object;
        double due;
    };
    std::vector<PendingRemoval> pendingRemovals_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    bool componentsDirty_ = false;
    bool copyAllowed(const GameObject& original);
    std::uint64_t copyFrame_ = 0;
    std::size_t copiesThisFrame_ = 0;
    bool frameLimitSaid_ = false;  // each copying limit is logged once per scene
    bool sceneLimitSaid_ = false;
    std::uint64_t objectIds_ = 0;
};

}  // namespace hf
