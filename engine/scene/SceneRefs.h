// Resolving names in scene data against a scene: object paths, component references, hook
// actions, arguments and layers. The scene loader and the scripted input share it, so a name
// means the same thing in a scene file and in an input timeline.
#pragma once

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace hf {

class SceneRefs : public RefResolver {
public:
    // `scene` may be null: then only plain arguments resolve (checking a file before a scene).
    explicit SceneRefs(Scene* scene) : scene_(scene) {}

    GameObject* ResolveObject(const json& value, std::string& error) override;
    Component* ResolveComponent(const json& value, const TypeInfo& type,
                                std::string& error) override;
    bool ResolveAction(const json& value, HookAction& action, std::string& error) override;
    int ResolveLayer(const json& value, std::string& error) override;
    // An operation's argument of `kind`, a number within `limits`; object and component
    // arguments need a scene.
    bool ResolveArg(const json& arg, ArgKind kind, const TypeInfo* argType, HookArg& out,
                    std::string& error, const FieldLimits& limits = {});

    // A path from the root ("A/B"), or inside a template ("@T/B"). A path that more than one
    // object matches is refused rather than guessed.
    GameObject* FindPath(const std::string& path, std::string& error) const;

    // Inside a placed prefab, "@<prefab>" and "@<prefab>/..." name the placed copy, not a
    // template: a prefab's references resolve within each of its copies. Empty clears it.
    void SetPrefabScope(std::string prefab, GameObject* copy) {
        scopeName_ = std::move(prefab);
        scopeRoot_ = copy;
    }

private:
    // {"target", "component", "set": field, "value"}: a field set by name when the hook fires.
    bool resolveSet(const json& v, HookAction& action, std::string& error);
    // The component of the type named by `typeName` on `target`, with that type in `type`; null
    // and `error` when the type is unknown or the object has none.
    Component* componentOf(GameObject& target, const json& typeName, const TypeInfo*& type,
                           std::string& error);

    Scene* scene_;
    std::string scopeName_;
    GameObject* scopeRoot_ = nullptr;
};

}  // namespace hf
