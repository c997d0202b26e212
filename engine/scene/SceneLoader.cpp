// Reading scene files into scenes: structure first, then every field, reference and hook.
#include "engine/scene/SceneLoader.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneRefs.h"

namespace hf {

namespace {

// Builds a scene from JSON in two passes. The first creates objects and components, expanding
// placed prefabs on the way, and queues each component's JSON; the second writes the queued fields
// in order, when the objects that references may name exist. Queue entries point into the parsed
// document or into the loader's own copies, so both must live until the second pass ends. A
// problem found while building is thrown as a LoadError, which LoadSceneFromText turns into its
// error text while dropping the half-built scene.
struct LoadError {
    std::string message;
};

const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
// A placed prefab takes the object keys that say where and what the copy is, and overrides.
const std::set<std::string, std::less<>> kPlacementKeys = {
    "prefab", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"};

class Loader final : public SceneRefs {
public:
    Loader(Scene& scene, std::string file, std::string contentDir)
        : SceneRefs(&scene),
          scene_(scene),
          file_(std::move(file)),
          contentDir_(std::move(contentDir)) {}

    // A top-level "name" is accepted but not read here: the scene's name comes from the caller.
    // Either list may be absent.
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
        // The queue's order decides which value stays when a field is written twice, so overrides,
        // queued after the fields of the copy they change, win.
        for (auto& p : pending_) applyFields(p);
    }

private:
    // Component fields waiting for the second pass, with the context needed to read them and to
    // report errors, since file_ and prefab_ have moved on by then.
    struct PendingComponent {
        Component* component;
        const json* data;
        std::string objectPath;
        std::string file;    // the file the fields are written in
        std::string prefab;  // inside a placed prefab: its name and the placed copy
        GameObject* copy = nullptr;
    };

    // Joins the parts that are known and ends them with a colon. With only an object given, the
    // text ends in a comma, which becomes the colon: file: object "Player": message. The file
    // named is the current file_, so callers must have set it to where the bad text is written.
    [[noreturn]] void fail(const std::string& object, const std::string& component,
                           const std::string& field, const std::string& message) const {
        std::string m = file_ + ":";
        if (!object.empty()) m += " object \"" + object + "\",";
        if (!component.empty()) m += " component " + component + ",";
        if (!field.empty()) m += " field \"" + field + "\":";
        if (m.back() == ',') m.back() = ':';
        throw LoadError{m + " " + message};
    }

    // A placement's own keys (name, position and the rest) go over those of the prefab it
    // places; `file` is where the placement is written, so its mistakes name that file.
    struct Overlay {
        const json* keys;
        std::string file;
    };

    // `overlays` are the placements this object is the copy of, outermost first: the prefab's
    // root placed by another prefab's root has two, and the outer one wins.
    GameObject* build(const json& o, GameObject* parent, bool isTemplate,
                      const std::vector<Overlay>& overlays = {}) {
        const std::string where = parent ? parent->path() + "/?" : "?";
        if (!o.is_object()) fail(where, "", "", "expected an object description");
        if (o.contains("prefab")) return place(o, parent, isTemplate, overlays);
        const Overlay* named = nullptr;
        for (const Overlay& p : overlays)
            if (p.keys->contains("name")) {
                named = &p;
                break;
            }
        const std::string name = named ? placedName(*named, where) : ownName(o, where);
        makeRoom(parent, (parent ? parent->path() + "/" : isTemplate ? "@" : std::string()) + name);
        GameObject* obj = parent       ? scene_.CreateObject(name, parent)
                          : isTemplate ? scene_.CreateTemplate(name)
                                       : scene_.CreateObject(name);
        ++built_;
        const std::string path = obj->path();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!kObjectKeys.contains(it.key()))
                fail(path, "", "", "unknown key \"" + it.key() + "\"");
        readPlacement(o, *obj, path);
        // The innermost placement first, so the one written farthest out has the last word.
        const std::string ownFile = file_;
        for (auto p = overlays.rbegin(); p != overlays.rend(); ++p) {
            file_ = p->file;
            readPlacement(*p->keys, *obj, path);
        }
        file_ = ownFile;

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
                pending_.push_back({comp, &c, path, file_, prefab_, nullptr});
            }
        }
        if (o.contains("children")) {
            const json& kids = o["children"];
            if (!kids.is_array()) fail(path, "", "children", "expected a list");
            for (const json& k : kids) build(k, obj, isTemplate);
        }
        return obj;
    }

    std::string ownName(const json& o, const std::string& where) const {
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty())
            fail(where, "", "", "every object needs a non-empty \"name\"");
        const std::string name = o["name"].get<std::string>();
        if (name.find('/') != std::string::npos || name[0] == '@')
            fail(where, "", "", "object names may not contain '/' or start with '@'");
        return name;
    }

    // The name a placement gives its copy, checked in the file the placement is written in.
    std::string placedName(const Overlay& placement, const std::string& where) {
        const std::string ownFile = std::exchange(file_, placement.file);
        const json& name = (*placement.keys)["name"];
        if (!name.is_string() || name.get<std::string>().empty())
            fail(where, "", "name",
                 "the placement of prefab " + (*placement.keys)["prefab"].dump() +
                     " needs a non-empty name");
        const std::string s = name.get<std::string>();
        if (s.find('/') != std::string::npos || s[0] == '@')
            fail(where, "", "name", "object names may not contain '/' or start with '@'");
        file_ = ownFile;
        return s;
    }

    // Tag, active flag, layer and transform: each key given replaces what the object has.
    void readPlacement(const json& o, GameObject& obj, const std::string& path) {
        struct NoOwner final : Component {
            const TypeInfo& typeInfo() const override { return Component::StaticType(); }
        } dummy;
        auto readField = [&](const char* key, auto& value) {
            if (!o.contains(key)) return false;
            FieldContext ctx{*this, dummy, key};
            using V = std::decay_t<decltype(value)>;
            if (auto e = Codec<V>::read(o[key], ctx, value)) fail(path, "", key, *e);
            return true;
        };
        readField("tag", obj.tag);
        if (bool active = true; readField("active", active)) obj.SetActive(active);
        if (o.contains("layer")) {
            std::string err;
            const int l = ResolveLayer(o["layer"], err);
            if (l < 0) fail(path, "", "layer", err);
            obj.layer = l;
        }
        // Positions and scales stay within the world's limits; rotations are any finite angles.
        auto withinWorld = [&](const char* key, const Vec3& v, float limit) {
            for (int i = 0; i < 3; ++i)
                if (std::abs(v[i]) > limit)
                    fail(path, "", key,
                         "value " + json(v[i]).dump() + " is beyond the level's limit of " +
                             json(limit).dump());
        };
        Transform& t = obj.transform();
        if (Vec3 v(0); readField("position", v)) {
            withinWorld("position", v, kWorldLimit);
            t.localPosition = v;
        }
        if (Vec3 v(0); readField("rotation", v)) t.localRotation = EulerToQuat(v);
        if (Vec3 v(1); readField("scale", v)) {
            withinWorld("scale", v, kSizeLimit);
            t.localScale = v;
        }
    }

    // Prefabs placing prefabs, and prefabs placed twice over, build their objects from a few
    // short files: the load keeps to the nesting and the number of objects that a scene's own
    // file and copying during play keep to, so neither the stack nor the memory runs out.
    void makeRoom(const GameObject* parent, const std::string& path) const {
        if (built_ >= Scene::kMaxObjects)
            fail(path, "", "",
                 "more than " + std::to_string(Scene::kMaxObjects) + " objects in one scene" +
                     throughPrefabs());
        int depth = 1;
        for (const GameObject* p = parent; p; p = p->parent()) ++depth;
        if (depth > kMaxObjectDepth)
            fail(path, "", "",
                 "objects nest " + std::to_string(depth) + " deep here" + throughPrefabs() +
                     "; a scene's objects, those of its prefabs included, nest at most " +
                     std::to_string(kMaxObjectDepth) + " deep");
    }

    // "P0 -> P1 -> P2": the prefabs being placed, outermost first.
    std::string chain() const {
        std::string s;
        for (const std::string& n : opening_) s += (s.empty() ? "" : " -> ") + n;
        return s;
    }
    std::string throughPrefabs() const {
        return opening_.empty() ? "" : " (through prefabs " + chain() + ")";
    }

    // A prefab placed as an object: the prefab's file is built under the placement's name,
    // position and the rest, then the placement's overrides are applied on top of its fields.
    GameObject* place(const json& o, GameObject* parent, bool isTemplate,
                      const std::vector<Overlay>& overlays) {
        std::string shown = "?";
        if (o.contains("name") && o["name"].is_string()) shown = o["name"].get<std::string>();
        for (const Overlay& p : overlays)
            if (p.keys->contains("name") && (*p.keys)["name"].is_string()) {
                shown = (*p.keys)["name"].get<std::string>();
                break;
            }
        const std::string where = (parent ? parent->path() + "/" : std::string()) + shown;
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!kPlacementKeys.contains(it.key()))
                fail(where, "", "", "unknown key \"" + it.key() + "\" for a placed prefab");
        if (!o["prefab"].is_string()) fail(where, "", "prefab", "expected a prefab name");
        const std::string name = o["prefab"].get<std::string>();
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
            fail(where, "", "prefab", "\"" + name + "\" is not a valid prefab name");
        for (const std::string& open : opening_)
            if (open == name)
                fail(where, "", "prefab",
                     "prefab \"" + name + "\" places itself (" + chain() + " -> " + name + ")");
        if (opening_.size() >= kMaxPrefabDepth)
            fail(where, "", "prefab",
                 "prefab \"" + name + "\" would be placed " + std::to_string(opening_.size() + 1) +
                     " deep (" + chain() + " -> " + name +
                     "); prefabs may place each other at most " + std::to_string(kMaxPrefabDepth) +
                     " deep");
        const json& doc = prefabFile(name, where);
        std::vector<Overlay> inner = overlays;
        inner.push_back({&o, file_});

        const std::string outerFile = file_, outerPrefab = prefab_;
        file_ = prefabPath(name);
        prefab_ = name;
        opening_.push_back(name);
        const std::size_t first = pending_.size();
        GameObject* copy = build(doc, parent, isTemplate, inner);
        opening_.pop_back();
        file_ = outerFile;
        prefab_ = outerPrefab;
        // The prefab's own components resolve "@<prefab>/..." within this copy (those of a
        // prefab placed inside it already name their own copy).
        for (std::size_t i = first; i < pending_.size(); ++i)
            if (!pending_[i].copy && pending_[i].prefab == name) pending_[i].copy = copy;

        if (!o.contains("overrides")) return copy;
        const json& overrides = o["overrides"];
        if (!overrides.is_object())
            fail(copy->path(), "", "overrides", "expected {\"Object/Component\": {fields}}");
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            override(copy, name, it.key(), it.value());
        return copy;
    }

    // One override: "Component" on the copy's root or "Child/Path/Component" below it.
    void override(GameObject* copy, const std::string& prefab, const std::string& key,
                  const json& fields) {
        const std::string field = "overrides/" + key;
        // The last part is the component type and the rest is the path: "Arm/Hand/Light" means
        // Light on Arm/Hand, while "Light" alone means the copy's root.
        const auto slash = key.rfind('/');
        const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
        GameObject* target = copy;
        if (slash != std::string::npos) {
            std::string err;
            // With the scope set, "@<prefab>/..." starts at this copy instead of searching the
            // scene's templates.
            SetPrefabScope(prefab, copy);
            target = FindPath("@" + prefab + "/" + key.substr(0, slash), err);
            if (!target)
                fail(copy->path(), "", field,
                     "prefab \"" + prefab + "\" has no object \"" + key.substr(0, slash) + "\"");
        }
        const TypeInfo* t = Registry::Get().Find(typeName);
        if (!t) fail(target->path(), "", field, "unknown component type \"" + typeName + "\"");
        Component* c = target->GetComponent(*t);
        if (!c)
            fail(target->path(), "", field,
                 "prefab \"" + prefab + "\" has no " + t->name + " component here");
        if (!fields.is_object()) fail(target->path(), t->name, "", "expected {field: value, ...}");
        // applyFields skips "type", so without this refusal the key would be ignored without a
        // word.
        if (fields.contains("type"))
            fail(target->path(), t->name, "type", "an override cannot change a component's type");
        // Queued behind the copy's own fields: if the prefab sets a field to 2 and the override to
        // 5, both are written and 5 stays. With nested prefabs the outermost override is queued
        // last. The scope lets "@<prefab>/..." in the values find objects of this copy.
        pending_.push_back({c, &fields, target->path(), file_, prefab, copy});
    }

    std::string prefabPath(const std::string& name) const {
        return contentDir_ + "/prefabs/" + name + ".json";
    }

    // Each prefab file is read once per load, and stays in memory until the load ends.
    const json& prefabFile(const std::string& name, const std::string& where) {
        if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
        const std::string path = prefabPath(name);
        std::ifstream in(path, std::ios::binary);
        if (!in) fail(where, "", "prefab", "no prefab \"" + name + "\" (" + path + ")");
        std::stringstream ss;
        ss << in.rdbuf();
        json doc;
        std::string err;
        // The parser's text already starts with the prefab's path and position, so it is thrown as
        // it is; fail() would put the outer file in front.
        if (!ParseJsonText(ss.str(), path, doc, err)) throw LoadError{err};
        if (!doc.is_object())
            throw LoadError{path + ": a prefab file holds one object description"};
        return prefabs_.emplace(name, std::move(doc)).first->second;
    }

    // Restores the file and prefab scope under which the entry was queued, so that messages and
    // "@<prefab>/..." paths are right for it, then sets the fields one by one. An unknown field
    // ends the load.
    void applyFields(const PendingComponent& p) {
        file_ = p.file;
        SetPrefabScope(p.prefab, p.copy);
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
    std::string contentDir_;
    std::vector<PendingComponent> pending_;
    std::map<std::string, json> prefabs_;
    std::vector<std::string> opening_;  // the prefabs being placed, outermost first
    std::string prefab_;                // the prefab whose file is being built, if any
    std::size_t built_ = 0;             // the objects made so far, templates included
};

}  // namespace

// On success the scene holds its objects with their fields set. On failure the unique_ptr destroys
// whatever had been built, and `error` holds the first problem found.
std::unique_ptr<Scene> LoadSceneFromText(Engine& engine, const std::string& name,
                                         const std::string& file, const std::string& text,
                                         std::string& error) {
    json doc;
    if (!ParseJsonText(text, file, doc, error)) return nullptr;
    auto scene = std::make_unique<Scene>(engine, name);
    scene->file = file;
    try {
        // The loader must not outlive `doc`, which its queue points into; declared after it and
        // inside the block, it is gone first.
        Loader loader(*scene, file, engine.config().contentDir);
        loader.Load(doc);
    } catch (const LoadError& e) {
        error = e.message;
        return nullptr;
    }
    return scene;
}

namespace {

// Opens the scene file of `name`, or says why not.
// A shipped scene (content/scenes) comes first; an example (content/examples) of the same
// name only where the engine lets the examples be reached, and then `example` is set.
bool OpenSceneFile(const Engine& engine, const std::string& name, std::ifstream& in,
                   std::string& file, bool& example, std::string& error) {
    // Scene names come from scene content and the store: keep them to plain names so a name
    // can never reach outside the scenes folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.') {
        error = "scene \"" + name + "\": not a valid scene name";
        return false;
    }
    file = engine.config().contentDir + "/scenes/" + name + ".json";
    in.open(file, std::ios::binary);
    if (in) return true;
    const std::string shipped = file;
    if (engine.examplesReachable()) {
        file = engine.config().contentDir + "/examples/" + name + ".json";
        in.clear();
        in.open(file, std::ios::binary);
        if (in) {
            example = true;
            return true;
        }
    }
    error = shipped + ": no such scene file (scene \"" + name + "\")";
    return false;
}

}  // namespace

bool SceneFileExists(const Engine& engine, const std::string& name, std::string& error) {
    std::ifstream in;
    std::string file;
    bool example = false;
    return OpenSceneFile(engine, name, in, file, example, error);
}

std::unique_ptr<Scene> LoadSceneByName(Engine& engine, const std::string& name,
                                       std::string& error) {
    std::ifstream in;
    std::string file;
    bool example = false;
    if (!OpenSceneFile(engine, name, in, file, example, error)) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    auto scene = LoadSceneFromText(engine, name, file, ss.str(), error);
    if (scene) scene->example = example;
    return scene;
}

}  // namespace hf
