// Building, activating, copying, querying and removing scene objects.
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace hf {

namespace {
nlohmann::json objectFields(const GameObject& o) {
    return {{"object", o.path()}, {"id", o.id()}};
}
}  // namespace

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Systems hold back-end handles of components (bodies, agents): release them first, while
    // the components still exist, then the objects.
    for (auto& o : objects_)
        if (o->entered_ && !o->removed_)
            for (auto& c : o->components_) c->EngineDetach();
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->markDead();
        o->markDead();
    }
    objects_.clear();
    graveyard_.clear();
    systems_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        o->template_ = parent->template_;
    } else {
        roots_.push_back(o);
    }
    return o;
}

GameObject* Scene::CreateTemplate(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    o->template_ = true;
    templates_.push_back(o);
    return o;
}

GameObject* Scene::Spawn(std::string name, GameObject* parent) {
    GameObject* o = CreateObject(std::move(name), parent);
    if (!parent || parent->entered_) Enter(*o);
    return o;
}

void Scene::collectSubtree(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (GameObject* c : root.children_) collectSubtree(*c, out);
}

void Scene::addToLists(Component& c) {
    components_.push_back(&c);
    const unsigned callbacks = c.callbacks();
    if (callbacks & Component::kFrameCallback) frameCallbacks_.push_back(&c);
    if (callbacks & Component::kPhysicsStepCallback) stepCallbacks_.push_back(&c);
    if (!c.started_) unstarted_.push_back(&c);
}

void Scene::componentAdded(Component& c) {
    addToLists(c);
    c.EngineAttach();
    if (c.owner_->activeInHierarchy_) {
        c.EngineActiveChanged();
        if (!c.created_) {
            c.created_ = true;
            c.OnCreate();
        }
    }
}

void Scene::Enter(GameObject& root) {
    if (root.template_ || root.entered_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        o->entered_ = true;
        if (engine_.trace().enabled()) engine_.trace().Emit("object_created", objectFields(*o));
    }
    for (GameObject* o : subtree)
        for (auto& c : o->components_) {
            addToLists(*c);
            c->EngineAttach();
        }
    activeChanged(root);
}

void Scene::EnterAll() {
    std::vector<GameObject*> subtree;
    for (GameObject* r : roots_) collectSubtree(*r, subtree);
    for (GameObject* o : subtree) {
        if (o->entered_) continue;
        o->entered_ = true;
        if (engine_.trace().enabled()) engine_.trace().Emit("object_created", objectFields(*o));
        for (auto& c : o->components_) {
            addToLists(*c);
            c->EngineAttach();
        }
    }
    for (SceneSystem* s : systemsNow()) s->SceneLoaded();
    activeChanged(std::vector<GameObject*>(roots_));
}

void Scene::activeChanged(GameObject& object) {
    activeChanged(std::vector<GameObject*>{&object});
}

void Scene::activeChanged(const std::vector<GameObject*>& roots) {
    // Update every flag first, then run what the change implies, so a creation callback sees
    // the whole scene in its new state (a guard created before the player still finds it).
    std::vector<GameObject*> objects;
    for (GameObject* r : roots) collectSubtree(*r, objects);
    std::vector<bool> was(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) was[i] = objects[i]->activeInHierarchy_;
    for (GameObject* r : roots) r->refreshActiveInHierarchy();

    std::vector<Component*> created;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        GameObject* o = objects[i];
        if (was[i] == o->activeInHierarchy_) continue;
        for (auto& c : o->components_) {
            if (!o->activeInHierarchy_) engine_.sequences().Stop(*c, nullptr);
            c->EngineActiveChanged();
            if (o->activeInHierarchy_ && !c->created_) created.push_back(c.get());
        }
    }
    for (Component* c : created) {
        if (c->created_ || !c->alive()) continue;
        c->created_ = true;
        c->OnCreate();
    }
}

bool Scene::copyAllowed(const GameObject& original) {
    // Content that copies itself, or a spawner that never fills up, must not run the game out
    // of memory: a frame makes at most kMaxCopiesPerFrame copies and a scene holds at most
    // kMaxObjects objects. Past either the copy is refused. Content that hits a limit hits it
    // again every frame after, so each limit is said once in the scene's life.
    const std::uint64_t frame = engine_.time().frame;
    if (frame != copyFrame_) {
        copyFrame_ = frame;
        copiesThisFrame_ = 0;
    }
    std::string why;
    bool* said = nullptr;
    if (copiesThisFrame_ >= kMaxCopiesPerFrame) {
        why = std::to_string(kMaxCopiesPerFrame) + " copies in one frame";
        said = &frameLimitSaid_;
    } else if (objects_.size() >= kMaxObjects) {
        why = std::to_string(kMaxObjects) + " objects in one scene";
        said = &sceneLimitSaid_;
    }
    if (!said) {
        ++copiesThisFrame_;
        return true;
    }
    if (!*said) {
        *said = true;
        Log::Error("scene \"" + name_ + "\": not copying \"" + original.path() + "\": more than " +
                   why + " (said once; later copies past it are refused without a word)");
    }
    return false;
}

GameObject* Scene::Instantiate(const GameObject& original, const Vec3* position,
                               const Quat* rotation) {
    return Instantiate(original, nullptr, position, rotation);
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent, const Vec3* position,
                               const Quat* rotation) {
    // A removed parent is freed at the frame's end and would take the copy with it unseen.
    if (parent && parent->removed_) return nullptr;
    if (!copyAllowed(original)) return nullptr;
    struct CopyTable final : CopyMap {
        std::vector<std::pair<const GameObject*, GameObject*>> objects;
        std::vector<std::pair<const Component*, Component*>> comps;
        GameObject* Map(GameObject* o) const override {
            for (auto& [from, to] : objects)
                if (from == o) return to;
            return o;
        }
        Component* Map(Component* c) const override {
            for (auto& [from, to] : comps)
                if (from == c) return to;
            return c;
        }
    } map;
    // A copy made inside a template is part of that template.
    const bool inTemplate = parent && parent->template_;
    std::function<GameObject*(const GameObject&, GameObject*)> copyTree =
        [&](const GameObject& from, GameObject* parent) {
            GameObject* to = CreateObject(from.name, parent);
            to->template_ = inTemplate;
            to->copy_ = !inTemplate;
            to->tag = from.tag;
            to->layer = from.layer;
            to->activeSelf_ = from.activeSelf_;
            to->transform_.localPosition = from.transform_.localPosition;
            to->transform_.localRotation = from.transform_.localRotation;
            to->transform_.localScale = from.transform_.localScale;
            map.objects.emplace_back(&from, to);
            for (auto& c : from.components_) {
                if (!c->typeInfo().create) continue;
                Component* copy = to->AddComponent(c->typeInfo().create());
                map.comps.emplace_back(c.get(), copy);
            }
            for (GameObject* child : from.children_) copyTree(*child, to);
            return to;
        };
    // Built apart and hung under the parent afterwards, so a parent inside the original (a
    // copy of an object under itself) is not copied along. Nothing runs before Enter.
    GameObject* root = copyTree(original, nullptr);
    if (parent) {
        std::erase(roots_, root);
        root->parent_ = parent;
        parent->children_.push_back(root);
    }
    for (auto& pair : map.comps) {
        const Component& from = *pair.first;
        Component& to = *pair.second;
        to.enabled = from.enabled;
        from.typeInfo().ForEachField([&](const FieldInfo& f) { f.copy(from, to, map); });
    }
    // Under a parent the local placement copied above already holds; at the root the copy
    // takes the original's world placement.
    if (position)
        root->transform_.setPosition(*position);
    else if (!parent)
        root->transform_.setPosition(original.transform().position());
    if (rotation)
        root->transform_.setRotation(*rotation);
    else if (!parent)
        root->transform_.setRotation(original.transform().rotation());
    if (!parent || parent->entered_) Enter(*root);
    return root;
}

void Scene::RemoveNow(GameObject& object) {
    if (object.removed_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    if (object.entered_ && engine_.trace().enabled())
        engine_.trace().Emit("object_removed", objectFields(object));
    // Flag the whole subtree first: engine pieces detaching one by one then already see
    // their neighbours as going (two overlapping colliders removed together stay silent).
    for (GameObject* o : subtree) {
        o->removed_ = true;
        o->activeInHierarchy_ = false;
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            engine_.sequences().Stop(*c, nullptr);
            if (o->entered_) c->EngineDetach();
        }
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) c->markDead();
        o->markDead();
    }
    auto& siblings = object.parent_     ? object.parent_->children_
                     : object.template_ ? templates_
                                        : roots_;
    std::erase(siblings, &object);
    object.parent_ = nullptr;
    componentsDirty_ = true;
}

void Scene::Remove(GameObject& object, float delay) {
    pendingRemovals_.push_back({&object, engine_.time().time + std::max(0.0f, delay)});
}

void Scene::EndOfFrame(double now) {
    if (!pendingRemovals_.empty()) {
        std::vector<PendingRemoval> due;
        std::erase_if(pendingRemovals_, [&](const PendingRemoval& p) {
            if (!p.object) return true;
            if (p.due > now + 1e-6) return false;
            due.push_back(p);
            return true;
        });
        for (auto& p : due)
            if (GameObject* o = p.object.get()) RemoveNow(*o);
    }
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    const auto dead = [](Component* c) { return !c->alive(); };
    std::erase_if(components_, dead);
    std::erase_if(frameCallbacks_, dead);
    std::erase_if(stepCallbacks_, dead);
    std::erase_if(unstarted_, dead);
    // Move released objects out of the live list, then free them all at once.
    auto it =
        std::stable_partition(objects_.begin(), objects_.end(),
                              [](const std::unique_ptr<GameObject>& o) { return !o->removed_; });
    for (auto i = it; i != objects_.end(); ++i) graveyard_.push_back(std::move(*i));
    objects_.erase(it, objects_.end());
    graveyard_.clear();
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

std::size_t Scene::CountWithTag(std::string_view tag) const {
    std::size_t n = 0;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag == tag) ++n;
    return n;
}

GameObject* Scene::FindByPath(std::string_view path) const {
    bool inTemplates = false;
    if (!path.empty() && path[0] == '@') {
        inTemplates = true;
        path.remove_prefix(1);
    }
    const std::vector<GameObject*>* level = inTemplates ? &templates_ : &roots_;
    GameObject* found = nullptr;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        found = nullptr;
        for (GameObject* o : *level)
            if (o->name == part) {
                found = o;
                break;
            }
        if (!found || slash == std::string_view::npos) return found;
        path.remove_prefix(slash + 1);
        level = &found->children_;
    }
}

Component* Scene::FindComponent(const TypeInfo& type, bool includeInactive) const {
    for (GameObject* r : roots_)
        if (Component* c = r->GetComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        fn(o);
        for (GameObject* c : o.children_) visit(*c);
    };
    for (GameObject* r : roots_) visit(*r);
}

void Scene::addSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
    systems_.push_back({type, std::move(system)});
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const SystemSlot& a, const SystemSlot& b) {
                         return a.system->order() < b.system->order();
                     });
}

std::vector<SceneSystem*> Scene::systemsNow() const {
    std::vector<SceneSystem*> now;
    now.reserve(systems_.size());
    for (const SystemSlot& s : systems_) now.push_back(s.system.get());
    return now;
}

void Scene::ForEachSystem(const std::function<void(SceneSystem&)>& fn) const {
    // What a system runs may add a system (the first cutscene a trigger starts, a canvas coming
    // on), which grows and re-sorts the list under the loop: the pass walks the systems there
    // were when it began, and one added meanwhile takes part from the next pass on. Systems go
    // only with the scene, so none of these is freed during the pass.
    for (SceneSystem* s : systemsNow()) fn(*s);
}

// Callbacks iterate by index: components created by a callback are appended and, not having
// started, are skipped until the next frame's start pass.
void Scene::RunPhysicsStepCallbacks() {
    for (std::size_t i = 0; i < stepCallbacks_.size(); ++i) {
        Component* c = stepCallbacks_[i];
        if (c->started_ && c->alive() && c->activeAndEnabled()) c->OnPhysicsStep();
    }
}

// Components a start creates are appended and start in the same pass when active. Those still
// waiting (inactive objects) stay in the list; the started and the dead leave it.
void Scene::RunStarts() {
    if (unstarted_.empty()) return;
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (c->started_ || !c->alive() || !c->owner_->activeInHierarchy_) continue;
        c->started_ = true;
        c->OnStart();
    }
    std::erase_if(unstarted_, [](Component* c) { return c->started_ || !c->alive(); });
}

void Scene::RunFrameCallbacks() {
    for (std::size_t i = 0; i < frameCallbacks_.size(); ++i) {
        Component* c = frameCallbacks_[i];
        if (c->started_ && c->alive() && c->activeAndEnabled()) c->OnFrame();
    }
}

}  // namespace hf
