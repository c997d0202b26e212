// Firing event hooks, and the operations every scene object offers to hooks.
#include "engine/core/Hook.h"

#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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

namespace {
// "IfSucces of \"Vendor\"", or the field alone once its component is gone.
std::string describeHook(const char* field, const Component* owner) {
    std::string s = field;
    if (owner) s += " of \"" + owner->gameObject().path() + "\"";
    return s;
}
}  // namespace

void EventHook::Invoke() const {
    // A hook the scene bound nothing to does nothing, and tracing it every frame (a bar's change
    // action while it glides) would only bury what happened.
    if (actions.empty()) return;
    Component* owner = owner_ && owner_->alive() ? owner_ : nullptr;
    Engine* engine = owner ? &owner->engine() : Engine::HasCurrent() ? &Engine::Current() : nullptr;
    if (engine && engine->firingHooks().size() >= Engine::kMaxHookDepth) {
        refuseTooDeep(*engine, owner);
        return;
    }
    if (owner) {
        Trace& trace = engine->trace();
        if (trace.enabled())
            trace.Emit("hook",
                       TracedObject(owner->gameObject(),
                                    {{"component", owner->typeInfo().name}, {"hook", name_}}));
    }
    // Kept on the engine's list of firing hooks while its actions run, however they return.
    struct Firing {
        std::vector<Engine::FiringHook>* list;
        ~Firing() {
            if (list) list->pop_back();
        }
    } firing{engine ? &engine->firingHooks() : nullptr};
    if (firing.list) firing.list->push_back({this, name_, Ref<Component>(owner)});
    // Iterate a copy: an action may call an operation that rewrites this very hook, and the
    // objects it names stay in memory until the frame's end, so the copy is always safe.
    const std::vector<HookAction> copy = actions;
    for (const HookAction& a : copy) a.Invoke();
}

void EventHook::refuseTooDeep(Engine& engine, const Component* owner) const {
    if (reportedTooDeep_) return;
    reportedTooDeep_ = true;
    // The loop, when this hook is in it: from its latest firing on the list back to itself.
    const std::vector<Engine::FiringHook>& firing = engine.firingHooks();
    std::size_t from = firing.size();
    for (std::size_t i = firing.size(); i-- > 0;)
        if (firing[i].hook == this) {
            from = i;
            break;
        }
    std::string message;
    if (from < firing.size()) {
        std::string loop;
        for (std::size_t i = from; i < firing.size(); ++i)
            loop += describeHook(firing[i].field, firing[i].owner.get()) + " -> ";
        loop += describeHook(name_, owner);
        message = "fires itself again (" + loop + ")";
    } else {
        message = "is fired inside " + std::to_string(firing.size()) + " other hooks";
    }
    message += ": hooks fire at most " + std::to_string(Engine::kMaxHookDepth) +
               " deep inside one another, so this one fires nothing";
    if (owner) {
        CheckReport report;
        report.Add(*owner, name_, message);
        Log::Content(report.lines().front());
    } else {
        Log::Content("hook \"" + std::string(name_) + "\" " + message);
    }
}

}  // namespace hf
