// Scene checks.
#include "engine/core/Check.h"

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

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
}

namespace {
void forEachWithTemplates(const Scene& scene, const std::function<void(GameObject&)>& fn) {
    scene.ForEachObject(fn);
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        fn(o);
        for (GameObject* child : o.children()) walk(*child);
    };
    for (GameObject* t : scene.templates()) walk(*t);
}
}  // namespace

CheckReport CheckScene(const Scene& scene) {
    CheckReport report;
    forEachWithTemplates(scene, [&](GameObject& o) {
        for (const auto& c : o.components()) c->Check(report);
    });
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
    for (const GameObject* o = &copier.gameObject(); o; o = o->parent())
        if (o == &original) return true;
    return false;
}

}  // namespace hf
