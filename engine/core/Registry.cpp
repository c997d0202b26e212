// Type descriptions, reference writing for the dump, and the registry table.
#include "engine/core/Registry.h"

namespace hf {

// Searches type descriptions for fields and operations, writes references, layer masks and event
// hooks as JSON, and reads masks and hooks back. Each description points to its base, and searches
// climb that chain; the Component description gives the types built on it the enabled field and
// SetEnabled. Both reads fill a local value and assign the output only on success, so bad data
// leaves the old value. Registry stores pointers to descriptions, so these must live as long as it
// is used, as function statics do.
const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Object:
            return "object";
        case ArgKind::Component:
            return "component";
    }
    return "?";
}

// Starts at the most derived type and climbs, so a name described at two levels gives the derived
// type's field.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& o : t->ops)
            if (o.name == op) return &o;
    return nullptr;
}

// Compares addresses, not names, so it relies on each type having a single static description. A
// type is also itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (const FieldInfo& f : fields) fn(f);
}

std::string ModuleSourcePath(std::string_view source) {
    // The last "engine/" or "game/" folder of the path starts the part worth keeping.
    std::size_t best = std::string_view::npos;
    for (std::string_view root : {"engine/", "game/"}) {
        const std::size_t at = source.rfind(root);
        // The match must begin a folder name: "mygame/" does not count as "game/".
        if (at == std::string_view::npos || (at > 0 && source[at - 1] != '/')) continue;
        // The later root wins: "/src/game/engine/core/Log.cpp" matches at 5 and 10 and becomes
        // "engine/core/Log.cpp".
        if (best == std::string_view::npos || at > best) best = at;
    }
    return std::string(best == std::string_view::npos ? source : source.substr(best));
}

json WriteObjectRef(const GameObject* o) {
    return o ? json(o->path()) : json(nullptr);
}

// The name comes from the object's own typeInfo(), so a reference held as a base type still writes
// the derived type's name.
json WriteComponentRef(const Component* c) {
    if (!c) return nullptr;
    return {{"object", c->gameObject().path()}, {"component", c->typeInfo().name}};
}

std::optional<std::string> Codec<LayerMask>::read(const json& v, FieldContext& ctx,
                                                  LayerMask& out) {
    if (v.is_number_integer()) {
        const auto bits = v.get<std::int64_t>();
        // An unsigned number too large for int64 turns negative in the conversion, so the first
        // test refuses it as well.
        if (bits < 0 || bits > 0xFFFFFFFFll) return "layer bits out of range";
        out.bits = static_cast<std::uint32_t>(bits);
        return std::nullopt;
    }
    if (!v.is_array()) return "expected a list of layer names or numbers";
    LayerMask m;
    for (const json& item : v) {
        std::string err;
        const int layer = ctx.refs.ResolveLayer(item, err);
        if (layer < 0) return err;
        // Bits are or-ed, so a repeated layer changes nothing: layers 0, 2 and 2 give 1 | 4 = 5.
        m.bits |= 1u << layer;
    }
    out = m;
    return std::nullopt;
}

json Codec<LayerMask>::write(const LayerMask& v) {
    json a = json::array();
    for (int i = 0; i < Layers::kCount; ++i)
        if (v.Contains(i)) {
            const std::string n = Layers::LayerToName(i);
            // An unnamed layer is written by number, so no bit is lost. With the built-in table,
            // bits 0x201 give ["Default", 9].
            a.push_back(n.empty() ? json(i) : json(n));
        }
    return a;
}

std::optional<std::string> Codec<EventHook>::read(const json& v, FieldContext& ctx,
                                                  EventHook& out) {
    if (!v.is_array()) return "expected a list of actions";
    std::vector<HookAction> actions(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::string err;
        if (!ctx.refs.ResolveAction(v[i], actions[i], err))
            return "action " + std::to_string(i) + ": " + err;
    }
    out.actions = std::move(actions);
    return std::nullopt;
}

json Codec<EventHook>::write(const EventHook& v) {
    json a = json::array();
    for (const HookAction& act : v.actions) {
        json j;
        j["target"] = WriteObjectRef(act.object.get());
        if (act.op) {
            // The component may have been freed since the hook was read; it is then written as
            // null, while the call keeps its name.
            j["component"] = act.component ? json(act.component->typeInfo().name) : json(nullptr);
            j["call"] = act.op->name;
        } else if (act.objectOp) {
            j["call"] = act.objectOp->name;
        }
        std::visit(
            [&](const auto& x) {
                using X = std::decay_t<decltype(x)>;
                // With no argument the "arg" key is left out, which differs from the null written
                // for an empty reference.
                if constexpr (std::is_same_v<X, std::monostate>) {
                } else if constexpr (std::is_same_v<X, Ref<GameObject>>) {
                    j["arg"] = WriteObjectRef(x.get());
                } else if constexpr (std::is_same_v<X, Ref<Component>>) {
                    j["arg"] = WriteComponentRef(x.get());
                } else {
                    j["arg"] = x;
                }
            },
            act.arg);
        a.push_back(std::move(j));
    }
    return a;
}

// Takes over the whole list, then passes the references in it, both targets and arguments, through
// `map`, since they still point at the originals. Operations and plain arguments stay as copied.
// Only the actions change, so the owner that `to` learned from bind is not replaced by that of
// `from`.
void Codec<EventHook>::copy(const EventHook& from, EventHook& to, const CopyMap& map) {
    to.actions = from.actions;
    for (HookAction& a : to.actions) {
        a.object = map.Map(a.object.get());
        if (a.component) a.component = map.Map(a.component.get());
        if (auto* o = std::get_if<Ref<GameObject>>(&a.arg)) *o = map.Map(o->get());
        if (auto* c = std::get_if<Ref<Component>>(&a.arg)) *c = map.Map(c->get());
    }
}

namespace {
// Exists to describe the field that all components inherit. The member belongs to a base class, so
// Field deduces that base as its class and the accessors cast to it, not to this struct; they
// therefore work on every component.
struct ComponentFields : Component {
    static void Describe(TypeBuilder<ComponentFields>& t) {
        t.Field("enabled", &ComponentFields::enabled)
            .Doc("whether the component runs: a disabled one gets no frame or physics callbacks");
    }
    const TypeInfo& typeInfo() const override { return ComponentTypeInfo(); }
};
}  // namespace

// Built on the first call and kept, so its address can serve as the base pointer of other
// descriptions. It has no base of its own, which ends the climb, and no create function, so a bare
// Component cannot be made from it.
const TypeInfo& ComponentTypeInfo() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        t.source = "engine/core/Component.cpp";
        TypeBuilder<ComponentFields> b(t);
        ComponentFields::Describe(b);
        // Every component can be switched on and off from a hook (a death hook stopping an
        // enemy's brain, say).
        OpInfo enable;
        enable.name = "SetEnabled";
        enable.arg = ArgKind::Bool;
        enable.doc = "switches the component on or off";
        enable.invoke = [](Component& c, const HookArg& a) {
            // A missing argument, or one that is not a bool, counts as false and switches the
            // component off.
            const bool* on = std::get_if<bool>(&a);
            c.SetEnabled(on ? *on : false);
        };
        t.ops.push_back(std::move(enable));
        return t;
    }();
    return info;
}

const TypeInfo& Component::StaticType() {
    return ComponentTypeInfo();
}

Registry& Registry::Get() {
    static Registry r;
    return r;
}

void Registry::AddType(const TypeInfo& type) {
    auto [it, added] = types_.emplace(type.name, &type);
    // The first description under a name stays. Returning here also keeps a type added twice from
    // listing its class-wide values twice.
    if (!added) return;
    statics_.insert(statics_.end(), type.statics.begin(), type.statics.end());
}

const TypeInfo* Registry::Find(std::string_view name) const {
    // The map's std::less<> comparator accepts a string_view directly, so no temporary string is
    // built.
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

}  // namespace hf
