// Event hooks: a list of actions bound in the scene, fired with no arguments, in order.
// Every name is resolved when the scene loads; firing never looks anything up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"

namespace hf {

class Component;
class Engine;
class GameObject;
struct OpInfo;
struct FieldInfo;

using HookArg =
    std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>, Ref<Component>>;

// An operation of a scene object itself (not of one of its components), e.g. SetActive.
struct ObjectOp {
    std::string name;
    int argKind;  // an ArgKind
    std::function<void(GameObject&, const HookArg&)> invoke;
};
const std::vector<ObjectOp>& ObjectOps();
const ObjectOp* FindObjectOp(const std::string& name);

struct HookAction {
    Ref<GameObject> object;    // the target object
    Ref<Component> component;  // the target component, when `op` is a component operation
    const OpInfo* op = nullptr;
    const ObjectOp* objectOp = nullptr;
    HookArg arg;
    // A "set" action: `field` of `component` takes the value held by `value`, a spare
    // component of the same type that read the scene's value when the scene loaded. Firing
    // copies that one field across, so nothing is parsed or looked up then.
    const FieldInfo* field = nullptr;
    std::shared_ptr<const Component> value;

    void Invoke() const;

private:
    void setField(GameObject& target) const;
};

class EventHook {
public:
    std::vector<HookAction> actions;

    // Fires every action in order. An action whose target was removed is skipped. A hook that
    // would fire more than Engine::kMaxHookDepth deep inside other hooks (a loop of hooks that
    // fire one another) fires nothing; the first time, it says so on the content channel.
    void Invoke() const;
    bool empty() const { return actions.empty(); }

    void bind(Component* owner, const char* name) {
        owner_ = owner;
        name_ = name;
    }
    const char* name() const { return name_; }

private:
    void refuseTooDeep(Engine& engine, const Component* owner) const;

    Component* owner_ = nullptr;
    const char* name_ = "";
    mutable bool reportedTooDeep_ = false;
};

}  // namespace hf
