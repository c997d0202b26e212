// Reading scene files into scenes: structure first, then every field, reference and hook.
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"

namespace hf {

namespace {

struct LoadError {
    std::string message;
};

const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};

class Loader final : public RefResolver {
public:
    Loader(Scene& scene, std::string file) : scene_(scene), file_(std::move(file)) {}

    void Load(const json& doc) {
        if (!doc.is_object()) fail("", "", "", "the file must hold one JSON object");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects" && it.key() != "templates" && it.key() != "name")
                fail("", "", "", "unknown top-level key \"" + it.key() + "\"");
        // Structure first, so every reference can resolve whatever its order in the file.
        for (const char* list : {"objects", "templates"}) {
            if (!doc.contains(list)) continue;
            const json& items = doc[list];
            if (!items.is_array()) fail("", "", "", std::string("\"") + list + "\" must be a list");
            for (const json& o : items) build(o, nullptr, std::string(list) == "templates");
        }
        for (auto& p : pending_) applyFields(p);
    }

    GameObject* ResolveObject(const json& value, std::string& error) override {
        if (!value.is_string()) {
            error = "expected an object path (a string)";
            return nullptr;
        }
        return findPath(value.get<std::string>(), error);
    }

    Component* ResolveComponent(const json& value, const TypeInfo& type,
                                std::string& error) override {
        std::string path;
        const TypeInfo* want = &type;
        if (value.is_string()) {
            path = value.get<std::string>();
        } else if (value.is_object() && value.contains("object") && value["object"].is_string()) {
            path = value["object"].get<std::string>();
            if (value.contains("component")) {
                const json& c = value["component"];
                const TypeInfo* t = c.is_string() ? Registry::Get().Find(c.get<std::string>()) : nullptr;
                if (!t) {
                    error = "unknown component type " + c.dump();
                    return nullptr;
                }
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
        GameObject* o = findPath(path, error);
        if (!o) return nullptr;
        Component* c = o->GetComponent(*want);
        if (!c) error = "object \"" + path + "\" has no " + want->name + " component";
        return c;
    }

    bool ResolveAction(const json& v, HookAction& action, std::string& error) override {
        if (!v.is_object()) {
            error = "expected {\"target\": path, \"component\": type, \"call\": operation}";
            return false;
        }
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "call" &&
                it.key() != "arg") {
                error = "unknown key \"" + it.key() + "\"";
                return false;
            }
        if (!v.contains("target") || !v.contains("call") || !v["call"].is_string()) {
            error = "an action needs \"target\" and \"call\"";
            return false;
        }
        GameObject* target = ResolveObject(v["target"], error);
        if (!target) return false;
        action.object = target;
        const std::string call = v["call"].get<std::string>();
        const json arg = v.contains("arg") ? v["arg"] : json();
        ArgKind kind = ArgKind::None;
        const TypeInfo* argType = nullptr;
        if (v.contains("component")) {
            const json& cj = v["component"];
            const TypeInfo* t = cj.is_string() ? Registry::Get().Find(cj.get<std::string>()) : nullptr;
            if (!t) {
                error = "unknown component type " + cj.dump();
                return false;
            }
            Component* c = target->GetComponent(*t);
            if (!c) {
                error = "object \"" + target->path() + "\" has no " + t->name + " component";
                return false;
            }
            const OpInfo* op = t->FindOp(call);
            if (!op) {
                error = "component " + t->name + " has no operation \"" + call + "\"";
                return false;
            }
            action.component = c;
            action.op = op;
            kind = op->arg;
            argType = op->argType;
        } else {
            const ObjectOp* op = FindObjectOp(call);
            if (!op) {
                error = "objects have no operation \"" + call +
                        "\" (name the \"component\" whose operation it is)";
                return false;
            }
            action.objectOp = op;
            kind = static_cast<ArgKind>(op->argKind);
        }
        return resolveArg(arg, kind, argType, action.arg, error);
    }

    int ResolveLayer(const json& value, std::string& error) override {
        if (value.is_string()) {
            const int l = Layers::NameToLayer(value.get<std::string>());
            if (l < 0) error = "no layer is named \"" + value.get<std::string>() + "\"";
            return l;
        }
        if (value.is_number_integer()) {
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

private:
    struct PendingComponent {
        Component* component;
        const json* data;
        std::string objectPath;
    };

    [[noreturn]] void fail(const std::string& object, const std::string& component,
                           const std::string& field, const std::string& message) const {
        std::string m = file_ + ":";
        if (!object.empty()) m += " object \"" + object + "\",";
        if (!component.empty()) m += " component " + component + ",";
        if (!field.empty()) m += " field \"" + field + "\":";
        if (m.back() == ',') m.back() = ':';
        throw LoadError{m + " " + message};
    }

    bool resolveArg(const json& arg, ArgKind kind, const TypeInfo* argType, HookArg& out,
                    std::string& error) {
        struct NoOwner final : Component {
            const TypeInfo& typeInfo() const override { return Component::StaticType(); }
        } dummy;
        FieldContext ctx{*this, dummy, "arg"};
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
        if (arg.is_null() && kind != ArgKind::Object && kind != ArgKind::Component) {
            error = std::string("this operation needs an \"arg\" (") + ArgKindName(kind) + ")";
            return false;
        }
        switch (kind) {
            case ArgKind::Bool:
                return take(false, [&](bool& v) { return Codec<bool>::read(arg, ctx, v); });
            case ArgKind::Int:
                return take(0, [&](int& v) { return Codec<int>::read(arg, ctx, v); });
            case ArgKind::Float:
                return take(0.0f, [&](float& v) { return Codec<float>::read(arg, ctx, v); });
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
            case ArgKind::None: break;
        }
        return true;
    }

    GameObject* findPath(const std::string& path, std::string& error) const {
        std::string_view rest = path;
        const bool inTemplates = !rest.empty() && rest[0] == '@';
        if (inTemplates) rest.remove_prefix(1);
        const std::vector<GameObject*>* level = inTemplates ? &scene_.templates() : &scene_.roots();
        std::string walked = inTemplates ? "@" : "";
        GameObject* found = nullptr;
        while (true) {
            const auto slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            found = nullptr;
            int matches = 0;
            for (GameObject* o : *level)
                if (o->name == part) {
                    if (!found) found = o;
                    ++matches;
                }
            if (matches > 1) {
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
            walked += (walked.empty() || walked == "@" ? "" : "/") + std::string(part);
            rest.remove_prefix(slash + 1);
            level = &found->children();
        }
    }

    void build(const json& o, GameObject* parent, bool isTemplate) {
        const std::string where = parent ? parent->path() + "/?" : "?";
        if (!o.is_object()) fail(where, "", "", "expected an object description");
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty())
            fail(where, "", "", "every object needs a non-empty \"name\"");
        const std::string name = o["name"].get<std::string>();
        if (name.find('/') != std::string::npos || name[0] == '@')
            fail(where, "", "", "object names may not contain '/' or start with '@'");
        GameObject* obj = parent                ? scene_.CreateObject(name, parent)
                          : isTemplate          ? scene_.CreateTemplate(name)
                                                : scene_.CreateObject(name);
        const std::string path = obj->path();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!kObjectKeys.contains(it.key()))
                fail(path, "", "", "unknown key \"" + it.key() + "\"");

        struct NoOwner final : Component {
            const TypeInfo& typeInfo() const override { return Component::StaticType(); }
        } dummy;
        auto readField = [&](const char* key, auto& value) {
            if (!o.contains(key)) return;
            FieldContext ctx{*this, dummy, key};
            using V = std::decay_t<decltype(value)>;
            if (auto e = Codec<V>::read(o[key], ctx, value)) fail(path, "", key, *e);
        };
        readField("tag", obj->tag);
        bool active = true;
        readField("active", active);
        obj->SetActive(active);
        if (o.contains("layer")) {
            std::string err;
            const int l = ResolveLayer(o["layer"], err);
            if (l < 0) fail(path, "", "layer", err);
            obj->layer = l;
        }
        Vec3 v(0);
        readField("position", v);
        obj->transform().localPosition = v;
        v = Vec3(0);
        readField("rotation", v);
        obj->transform().localRotation = EulerToQuat(v);
        v = Vec3(1);
        readField("scale", v);
        obj->transform().localScale = v;

        if (o.contains("components")) {
            const json& comps = o["components"];
            if (!comps.is_array()) fail(path, "", "components", "expected a list");
            for (const json& c : comps) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    fail(path, "", "", "every component needs a \"type\"");
                const std::string typeName = c["type"].get<std::string>();
                const TypeInfo* t = Registry::Get().Find(typeName);
                if (!t) fail(path, typeName, "", "unknown component type \"" + typeName + "\"");
                if (!t->create) fail(path, typeName, "", "this type cannot be placed in a scene");
                Component* comp = obj->AddComponent(t->create());
                pending_.push_back({comp, &c, path});
            }
        }
        if (o.contains("children")) {
            const json& kids = o["children"];
            if (!kids.is_array()) fail(path, "", "children", "expected a list");
            for (const json& k : kids) build(k, obj, isTemplate);
        }
    }

    void applyFields(const PendingComponent& p) {
        const TypeInfo& t = p.component->typeInfo();
        for (auto it = p.data->begin(); it != p.data->end(); ++it) {
            if (it.key() == "type") continue;
            const FieldInfo* f = t.FindField(it.key());
            if (!f) fail(p.objectPath, t.name, it.key(), "unknown field");
            if (auto e = f->set(*p.component, it.value(), *this))
                fail(p.objectPath, t.name, it.key(), *e);
        }
    }

    Scene& scene_;
    std::string file_;
    std::vector<PendingComponent> pending_;
};

}  // namespace

std::string LineColumn(const std::string& text, std::size_t byteOffset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::unique_ptr<Scene> LoadSceneFromText(Engine& engine, const std::string& name,
                                         const std::string& file, const std::string& text,
                                         std::string& error) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // nlohmann reports the offset just past the offending byte.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string what = e.what();
        const auto colon = what.find("parse error");
        error = file + ": " + LineColumn(text, at) + ": malformed JSON (" +
                (colon == std::string::npos ? what : what.substr(colon)) + ")";
        return nullptr;
    } catch (const json::exception& e) {
        // A number too large for a double: the library names the token but not its place.
        std::string what = e.what();
        std::string where;
        const auto q1 = what.find('\''), q2 = what.rfind('\'');
        if (q1 != std::string::npos && q2 > q1) {
            const auto at = text.find(what.substr(q1 + 1, q2 - q1 - 1));
            if (at != std::string::npos) where = LineColumn(text, at) + ": ";
        }
        error = file + ": " + where + "a number is not finite or out of range (" + what + ")";
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(engine, name);
    scene->file = file;
    try {
        Loader loader(*scene, file);
        loader.Load(doc);
    } catch (const LoadError& e) {
        error = e.message;
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> LoadSceneByName(Engine& engine, const std::string& name,
                                       std::string& error) {
    // Scene names come from scene content and the store: keep them to plain names so a name
    // can never reach outside the scenes folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
        error = "scene \"" + name + "\": not a valid scene name";
        return nullptr;
    }
    const std::string file = engine.config().contentDir + "/scenes/" + name + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": no such scene file (scene \"" + name + "\")";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadSceneFromText(engine, name, file, ss.str(), error);
}

}  // namespace hf
