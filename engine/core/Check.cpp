// Scene checks.
#include "engine/core/Check.h"

#include <functional>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Hook.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

// Collects what is wrong with a scene's content. CheckScene visits the objects and then the
// templates, and for each component runs the checks its type declares before its own Check;
// saved-state names come last, since they are compared across the scene. Findings become lines
// through Add, which extends lines_ and subjects_ together, so an index means the same finding in
// both. The subjects are plain pointers, usable only while those components exist.
void CheckReport::Add(const Component& component, std::string_view field,
                      std::string_view message) {
    const Scene& scene = component.scene();
    // A scene built in code has no file; its name stands in.
    std::string line = scene.file.empty() ? scene.name() : scene.file;
    line += ": object \"" + component.gameObject().path() + "\", component " +
            component.typeInfo().name;
    if (!field.empty()) line += ", field \"" + std::string(field) + "\"";
    line += ": ";
    line += message;
    lines_.push_back(std::move(line));
    subjects_.emplace_back(&component, std::string(field));
}

namespace {
void forEachWithTemplates(const Scene& scene, const std::function<void(GameObject&)>& fn) {
    scene.ForEachObject(fn);
    // Held in a std::function so that it can call itself; a parent is visited before its children.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        fn(o);
        for (GameObject* child : o.children()) walk(*child);
    };
    for (GameObject* t : scene.templates()) walk(*t);
}

// Null, an empty string and an empty array count as empty. A 0, a false or an empty object counts
// as filled, so a needed number set to 0 is not reported.
bool isEmpty(const nlohmann::json& value) {
    return value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
           (value.is_array() && value.empty());
}

// What every type declares in its description: the fields it needs filled, and the names its
// hooks' calls pass to their targets (an animator state a button plays).
void checkDeclared(const Component& c, CheckReport& report) {
    c.typeInfo().ForEachField([&](const FieldInfo& f) {
        if (!f.needed.empty() && isEmpty(f.get(c)))
            report.Add(c, f.name, "left empty: " + f.needed);
        if (!f.hook) return;
        const EventHook* hook = f.hook(c);
        if (!hook) return;
        for (const HookAction& action : hook->actions) {
            const Component* target = action.component.get();
            // A call is tested only if it has an operation, that operation checks its argument and
            // the target is there; other calls are passed over without a line.
            if (!action.op || !action.op->checkArg || !target) continue;
            const std::string wrong = action.op->checkArg(*target, action.arg);
            if (!wrong.empty())
                report.Add(
                    c, f.name,
                    action.op->name + " on \"" + target->gameObject().path() + "\": " + wrong);
        }
    });
}

// Saved-state flags are keyed by object name: two flags of one name share their key (one
// object's firing fires the other after a resume), and one named like a fixed key overwrites it.
void checkSavedStateNames(const Scene& scene, CheckReport& report) {
    const auto& fixed = Registry::Get().fixedStoreKeys();
    std::map<std::string, const GameObject*> first;
    scene.ForEachObject([&](GameObject& o) {
        // The object's first component that saves under its name speaks for it in the report.
        // Several on one object are no clash here, since names are compared between objects.
        const Component* saver = nullptr;
        for (const auto& c : o.components())
            if (c->typeInfo().savesUnderObjectName) saver = saver ? saver : c.get();
        if (!saver) return;
        if (fixed.contains(o.name))
            report.Add(*saver, "name",
                       "the object's name is its store key, and \"" + o.name +
                           "\" is the game's own key: the flag and the game's value overwrite "
                           "each other");
        // A name already in the map keeps its first object, and each later one is reported against
        // that: three savers named "Door" give two lines.
        auto [it, fresh] = first.emplace(o.name, &o);
        if (!fresh)
            report.Add(*saver, "name",
                       "\"" + it->second->path() +
                           "\" keeps its saved state under the same name \"" + o.name +
                           "\": once one fires, both count as fired after a resume");
    });
}
}  // namespace

CheckReport CheckScene(const Scene& scene) {
    CheckReport report;
    forEachWithTemplates(scene, [&](GameObject& o) {
        for (const auto& c : o.components()) {
            checkDeclared(*c, report);
            c->Check(report);
        }
    });
    checkSavedStateNames(scene, report);
    return report;
}

std::vector<GameObject*> ObjectsTagged(const Scene& scene, std::string_view tag) {
    std::vector<GameObject*> found;
    forEachWithTemplates(scene, [&](GameObject& o) {
        if (o.tag == tag) found.push_back(&o);
    });
    return found;
}

bool CopiesItself(const Component& copier, const GameObject& original) {
    // Climbs from the copier's own object to the root. For a copier on C in A/B/C, the originals
    // C, B and A give true; a sibling of C gives false.
    for (const GameObject* o = &copier.gameObject(); o; o = o->parent())
        if (o == &original) return true;
    return false;
}

}  // namespace hf
