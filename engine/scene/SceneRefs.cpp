// Resolving names in scene data against a scene.
#include "engine/scene/SceneRefs.h"

#include "engine/core/Layers.h"

namespace hf {

namespace {
// Gives the field readers an owner when they read an operation's argument.
struct NoOwner final : Component {
    const TypeInfo& typeInfo() const override { return Component::StaticType(); }
};
}  // namespace

// Takes only a string; the path then goes through FindPath, so an "@<prefab>/..." path is looked
// up inside the placed copy while a prefab scope is set.
GameObject* SceneRefs::ResolveObject(const json& value, std::string& error) {
    if (!value.is_string()) {
        error = "expected an object path (a string)";
        return nullptr;
    }
    return FindPath(value.get<std::string>(), error);
}

// Accepts a bare path, which looks for a component of the required `type`, or an object with a
// path and an optional "component" that narrows the search to a more specific type. Null always
// comes with `error` filled.
Component* SceneRefs::ResolveComponent(const json& value, const TypeInfo& type,
                                       std::string& error) {
    std::string path;
    const TypeInfo* want = &type;
    if (value.is_string()) {
        path = value.get<std::string>();
    } else if (value.is_object() && value.contains("object") && value["object"].is_string()) {
        path = value["object"].get<std::string>();
        if (value.contains("component")) {
            const json& c = value["component"];
            const TypeInfo* t =
                c.is_string() ? Registry::Get().Find(c.get<std::string>()) : nullptr;
            if (!t) {
                error = "unknown component type " + c.dump();
                return nullptr;
            }
            // The caller will use the result as a `type`, so a named type that is neither it nor
            // derived from it is refused before the object is even looked up.
            if (!t->IsA(type)) {
                error = "component " + t->name + " is not a " + type.name;
                return nullptr;
            }
            want = t;
        }
    } else {
        error = "expected an object path or {\"object\": path, \"component\": type}";
        return nullptr;
    }
    GameObject* o = FindPath(path, error);
    if (!o) return nullptr;
    Component* c = o->GetComponent(*want);
    if (!c) error = "object \"" + path + "\" has no " + want->name + " component";
    return c;
}

// Shared by the call and the set forms of an action. `t` receives the type that was named, which
// the callers need for operation lookup and messages; it is set even when the object turns out to
// lack such a component.
Component* SceneRefs::componentOf(GameObject& target, const json& typeName, const TypeInfo*& t,
                                  std::string& error) {
    t = typeName.is_string() ? Registry::Get().Find(typeName.get<std::string>()) : nullptr;
    if (!t) {
        error = "unknown component type " + typeName.dump();
        return nullptr;
    }
    Component* c = target.GetComponent(*t);
    if (!c) error = "object \"" + target.path() + "\" has no " + t->name + " component";
    return c;
}

// Turns one action description into resolved pointers and a typed argument, so firing needs no
// name lookups. On failure `action` may already be partly filled, the target being stored before
// the operation and argument are checked, so use it only when this returns true.
bool SceneRefs::ResolveAction(const json& v, HookAction& action, std::string& error) {
    if (!v.is_object()) {
        error = "expected {\"target\": path, \"component\": type, \"call\": operation}";
        return false;
    }
    // Unknown keys are refused rather than skipped, so a misspelled "arg" is reported by name.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "call" &&
            it.key() != "arg" && it.key() != "set" && it.key() != "value") {
            error = "unknown key \"" + it.key() + "\"";
            return false;
        }
    // Either key alone is enough to choose the set form: an action with "value" but no "set" gets
    // the message about set actions, not the one about calls.
    if (v.contains("set") || v.contains("value")) return resolveSet(v, action, error);
    if (!v.contains("target") || !v.contains("call") || !v["call"].is_string()) {
        error = "an action needs \"target\" and \"call\"";
        return false;
    }
    GameObject* target = ResolveObject(v["target"], error);
    if (!target) return false;
    action.object = target;
    const std::string call = v["call"].get<std::string>();
    // A missing "arg" becomes JSON null, so ResolveArg treats leaving it out and writing null the
    // same way.
    const json arg = v.contains("arg") ? v["arg"] : json();
    ArgKind kind = ArgKind::None;
    const TypeInfo* argType = nullptr;
    FieldLimits limits;
    if (v.contains("component")) {
        const TypeInfo* t = nullptr;
        Component* c = componentOf(*target, v["component"], t, error);
        if (!c) return false;
        const OpInfo* op = t->FindOp(call);
        if (!op) {
            error = "component " + t->name + " has no operation \"" + call + "\"";
            return false;
        }
        action.component = c;
        action.op = op;
        kind = op->arg;
        argType = op->argType;
        limits = op->limits;
    } else {
        // With no "component" given, the call is looked up among the operations of the object
        // itself. These pass on no argument type and only default limits.
        const ObjectOp* op = FindObjectOp(call);
        if (!op) {
            error = "objects have no operation \"" + call +
                    "\" (name the \"component\" whose operation it is)";
            return false;
        }
        action.objectOp = op;
        // The object operation keeps its argument kind in another type, so its values must stay in
        // step with those of ArgKind.
        kind = static_cast<ArgKind>(op->argKind);
    }
    return ResolveArg(arg, kind, argType, action.arg, error, limits);
}

// Handles the form that sets a field. Unlike the call form it writes to `action` only after every
// check has passed.
bool SceneRefs::resolveSet(const json& v, HookAction& action, std::string& error) {
    if (v.contains("call") || v.contains("arg")) {
        error = "an action either calls an operation or sets a field, not both";
        return false;
    }
    if (!v.contains("target") || !v.contains("component") || !v.contains("set") ||
        !v["set"].is_string() || !v.contains("value")) {
        error = "a set action needs \"target\", \"component\", \"set\" and \"value\"";
        return false;
    }
    GameObject* target = ResolveObject(v["target"], error);
    if (!target) return false;
    const TypeInfo* t = nullptr;
    Component* c = componentOf(*target, v["component"], t, error);
    if (!c) return false;
    const std::string name = v["set"].get<std::string>();
    // The field is looked up on the component's actual type, not on the type named in the file, so
    // the reader found here fits the spare component made from that same type below.
    const FieldInfo* f = c->typeInfo().FindField(name);
    if (!f) {
        error = "component " + t->name + " has no field \"" + name + "\"";
        return false;
    }
    // A copied template would keep pointing its copies' actions at the original's objects, and
    // a hook set from a hook would fire with no owner: these fields are for the scene file.
    auto holdsReferences = [](const std::string& kind) {
        return kind == "hook" || kind == "object" || kind == "component";
    };
    // Both the field's kind and its item kind are tested, so a list of objects is refused just as
    // a single object reference is.
    if (holdsReferences(f->kind) || holdsReferences(f->item)) {
        const std::string kind = f->item.empty() ? f->kind : "list of " + f->item;
        error = "field \"" + name + "\" (" + kind + ") cannot be set from a hook";
        return false;
    }
    // The value is read now, by the field's own reader and limits, into a spare component of
    // the target's own type; firing copies it across.
    const TypeInfo& own = c->typeInfo();
    if (!own.create) {
        error = "component " + own.name + " cannot hold a value to set";
        return false;
    }
    // Reading into the spare component leaves the target's current value alone while the action is
    // being resolved. The shared pointer keeps the value alive for as long as the action holds it.
    std::shared_ptr<Component> holder = own.create();
    if (auto e = f->set(*holder, v["value"], *this)) {
        error = "value: " + *e;
        return false;
    }
    action.object = target;
    action.component = c;
    action.field = f;
    action.value = std::move(holder);
    return true;
}

// Returns the layer's index, or a negative number with `error` set; callers test for a result
// below 0.
int SceneRefs::ResolveLayer(const json& value, std::string& error) {
    if (value.is_string()) {
        const int l = Layers::NameToLayer(value.get<std::string>());
        if (l < 0) error = "no layer is named \"" + value.get<std::string>() + "\"";
        return l;
    }
    if (value.is_number_integer()) {
        // The number is read as 64 bits and range-checked before it is narrowed: 4294967297 cut to
        // 32 bits would become 1 and pass as a valid layer. A number written as 3.0 is not an
        // integer to the JSON library and falls through to the last message.
        const auto l = value.get<std::int64_t>();
        if (l < 0 || l >= Layers::kCount) {
            error = "layer " + std::to_string(l) + " is out of range [0, 31]";
            return -1;
        }
        return static_cast<int>(l);
    }
    error = "expected a layer name or a number from 0 to 31";
    return -1;
}

// Reads `arg` as the kind the operation declares and stores it in `out`. `argType` must be
// non-null when the kind is Component and an argument is given, since it is dereferenced. For kind
// None `out` is left as it was.
bool SceneRefs::ResolveArg(const json& arg, ArgKind kind, const TypeInfo* argType, HookArg& out,
                           std::string& error, const FieldLimits& limits) {
    // FieldContext needs an owning component, and an operation's argument has none, so this empty
    // one stands in for the duration of the read.
    struct NoOwner final : Component {
        const TypeInfo& typeInfo() const override { return Component::StaticType(); }
    } dummy;
    FieldContext ctx{*this, dummy, "arg"};
    // The type of the starting value decides which type ends up in `out`; `out` is assigned only
    // when the reader reports no error.
    auto take = [&](auto value, auto&& reader) {
        if (auto e = reader(value)) {
            error = "arg: " + *e;
            return false;
        }
        out = value;
        return true;
    };
    if (kind == ArgKind::None) {
        if (!arg.is_null()) {
            error = "this operation takes no \"arg\"";
            return false;
        }
        return true;
    }
    // Null is a real value for references, meaning no object or component, so only the other kinds
    // insist on an argument.
    if (arg.is_null() && kind != ArgKind::Object && kind != ArgKind::Component) {
        error = std::string("this operation needs an \"arg\" (") + ArgKindName(kind) + ")";
        return false;
    }
    switch (kind) {
        case ArgKind::Bool:
            return take(false, [&](bool& v) { return Codec<bool>::read(arg, ctx, v); });
        case ArgKind::Int:
            return take(0, [&](int& v) {
                auto e = Codec<int>::read(arg, ctx, v);
                // Limits are checked only once the read has succeeded, so a value of the wrong
                // type reports that error and not a range error about the starting 0.
                return e ? e : codec_detail::checkLimits(v, limits);
            });
        case ArgKind::Float:
            return take(0.0f, [&](float& v) {
                auto e = Codec<float>::read(arg, ctx, v);
                return e ? e : codec_detail::checkLimits(v, limits);
            });
        case ArgKind::String:
            return take(std::string(),
                        [&](std::string& v) { return Codec<std::string>::read(arg, ctx, v); });
        case ArgKind::Object: {
            if (arg.is_null()) {
                out = Ref<GameObject>();
                return true;
            }
            GameObject* o = ResolveObject(arg, error);
            if (!o) return false;
            out = Ref<GameObject>(o);
            return true;
        }
        case ArgKind::Component: {
            if (arg.is_null()) {
                out = Ref<Component>();
                return true;
            }
            Component* c = ResolveComponent(arg, *argType, error);
            if (!c) return false;
            out = Ref<Component>(c);
            return true;
        }
        case ArgKind::None:
            break;
    }
    return true;
}

namespace {
// Walks `rest` ("A/B") down from the objects of `level`; `walked` names where the walk began.
GameObject* Walk(const std::vector<GameObject*>* level, std::string_view rest, std::string walked,
                 const std::string& path, std::string& error) {
    // Each turn matches one part among the siblings of one level. For "A/B/C" the first turn finds
    // A and leaves "B/C" to be matched among A's children; the turn with no slash left returns its
    // match.
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        GameObject* found = nullptr;
        int matches = 0;
        // The scan goes on after the first match so that duplicates are counted: picking one of
        // two siblings of the same name would make the reference depend on their order. Removed
        // objects neither match nor count.
        for (GameObject* o : *level)
            if (o->name == part && !o->removed()) {
                if (!found) found = o;
                ++matches;
            }
        if (matches > 1) {
            // With two children named B under A, the path "A/B" reads: is ambiguous: 2 objects are
            // named "B" under "A". At the top level there is no parent to name, so that ending is
            // dropped.
            error = "path \"" + path + "\" is ambiguous: " + std::to_string(matches) +
                    " objects are named \"" + std::string(part) + "\"" +
                    (walked.empty() || walked == "@" ? "" : " under \"" + walked + "\"");
            return nullptr;
        }
        if (!found) {
            error = "no object at path \"" + path + "\"";
            return nullptr;
        }
        if (slash == std::string_view::npos) return found;
        // No slash is added after an empty start or a lone "@", so a template T with child A is
        // shown as "@T/A".
        walked += (walked.empty() || walked == "@" ? "" : "/") + std::string(part);
        rest.remove_prefix(slash + 1);
        // `level` points at the list the found object itself holds, so the hierarchy must not
        // change during the walk.
        level = &found->children();
    }
}
}  // namespace

// A path starts at the scene's roots, at its templates when it begins with '@', or inside the
// placed prefab copy when it begins with '@' and the name in scope.
GameObject* SceneRefs::FindPath(const std::string& path, std::string& error) const {
    if (!scene_) {
        error = "no scene is loaded";
        return nullptr;
    }
    std::string_view rest = path;
    // With "Lamp" in scope, "@Lamp" is the copy itself and "@Lamp/Bulb" is searched among the
    // copy's children. "@Lamp2/Bulb" also passes this test, but its tail "2/Bulb" does not start
    // with '/', so it goes on to the templates. The scope comes first, hiding a template of the
    // same name. The size test leaves room for the '@' before the name.
    if (scopeRoot_ && rest.size() > scopeName_.size() && rest[0] == '@' &&
        rest.substr(1, scopeName_.size()) == scopeName_) {
        const std::string_view tail = rest.substr(1 + scopeName_.size());
        if (tail.empty()) return scopeRoot_;
        if (tail[0] == '/')
            return Walk(&scopeRoot_->children(), tail.substr(1), scopeRoot_->path(), path, error);
    }
    // The emptiness test must come first, as an empty path has no first character to read.
    // Template names are matched without their '@', so it is stripped before the walk.
    const bool inTemplates = !rest.empty() && rest[0] == '@';
    if (inTemplates) rest.remove_prefix(1);
    return Walk(inTemplates ? &scene_->templates() : &scene_->roots(), rest, inTemplates ? "@" : "",
                path, error);
}

}  // namespace hf
