// Firing event hooks, and the operations every scene object offers to hooks.
#include "engine/core/Hook.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace hf {

namespace {
nlohmann::json argToJson(const HookArg& a) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, Ref<GameObject>>)
                return WriteObjectRef(v.get());
            else if constexpr (std::is_same_v<V, Ref<Component>>)
                return WriteComponentRef(v.get());
            else
                return v;
        },
        a);
}
}  // namespace

const std::vector<ObjectOp>& ObjectOps() {
    static const std::vector<ObjectOp> ops = {
        {"SetActive", static_cast<int>(ArgKind::Bool),
         [](GameObject& o, const HookArg& a) {
             const bool* b = std::get_if<bool>(&a);
             o.SetActive(b ? *b : false);
         }},
        {"Remove", static_cast<int>(ArgKind::None),
         [](GameObject& o, const HookArg&) { o.scene().Remove(o); }},
        {"RemoveAfter", static_cast<int>(ArgKind::Float),
         [](GameObject& o, const HookArg& a) {
             const float* f = std::get_if<float>(&a);
             o.scene().Remove(o, f ? *f : 0.0f);
         }},
    };
    return ops;
}

const ObjectOp* FindObjectOp(const std::string& name) {
    for (const ObjectOp& op : ObjectOps())
        if (op.name == name) return &op;
    return nullptr;
}

void HookAction::Invoke() const {
    GameObject* o = object.get();
    if (!o) return;
    if (field) {
        setField(*o);
        return;
    }
    Trace& trace = o->scene().engine().trace();
    if (op) {
        Component* c = component.get();
        if (!c) return;
        if (trace.enabled())
            trace.Emit("call", TracedObject(*o, {{"component", c->typeInfo().name},
                                                 {"call", op->name},
                                                 {"arg", argToJson(arg)}}));
        op->invoke(*c, arg);
    } else if (objectOp) {
        if (trace.enabled())
            trace.Emit("call", TracedObject(*o, {{"component", nullptr},
                                                 {"call", objectOp->name},
                                                 {"arg", argToJson(arg)}}));
        objectOp->invoke(*o, arg);
    }
}

namespace {
// A set action's value names the same objects in the target as it did at load.
struct SameObjects final : CopyMap {
    GameObject* Map(GameObject* original) const override { return original; }
    Component* Map(Component* original) const override { return original; }
};
}  // namespace

void HookAction::setField(GameObject& o) const {
    Component* c = component.get();
    if (!c || !value) return;
    Trace& trace = o.scene().engine().trace();
    if (trace.enabled())
        trace.Emit("call", TracedObject(o, {{"component", c->typeInfo().name},
                                            {"call", "set"},
                                            {"arg", {{field->name, field->get(*value)}}}}));
    // Switching a component goes through SetEnabled, so colliders, agents and sources follow.
    if (field->name == "enabled") {
        c->SetEnabled(value->enabled);
        return;
    }
    field->copy(*value, *c, SameObjects{});
}

void EventHook::Invoke() const {
    // A hook the scene bound nothing to does nothing, and tracing it every frame (a bar's change
    // action while it glides) would only bury what happened.
    if (actions.empty()) return;
    if (owner_ && owner_->alive()) {
        Trace& trace = owner_->engine().trace();
        if (trace.enabled())
            trace.Emit("hook",
                       TracedObject(owner_->gameObject(),
                                    {{"component", owner_->typeInfo().name}, {"hook", name_}}));
    }
    // Iterate a copy: an action may call an operation that rewrites this very hook, and the
    // objects it names stay in memory until the frame's end, so the copy is always safe.
    const std::vector<HookAction> copy = actions;
    for (const HookAction& a : copy) a.Invoke();
}

}  // namespace hf
