// Scene files: JSON under <content>/scenes/<name>.json (the shipped game) or
// <content>/examples/<name>.json (the examples, Engine::examplesReachable), resolved
// completely at load.
// The format is documented in docs/scene-format.md.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/JsonText.h"

namespace hf {

class Engine;

// Prefabs placed inside placed prefabs, counting the outermost: a deeper placement is refused.
inline constexpr std::size_t kMaxPrefabDepth = 32;
// How deep a loaded scene's objects nest, a root being 1, those of its prefabs included: as
// deep as one prefab file can nest them (kMaxJsonDepth, two levels per object). Everything that
// walks the hierarchy (copies, the dump, activation) recurses over this depth.
inline constexpr int kMaxObjectDepth = kMaxJsonDepth / 2;
// A load also stops past Scene::kMaxObjects objects, templates included, as copying does.

// Builds the scene named `name` from <content>/scenes/<name>.json, or from
// <content>/examples/<name>.json when there is no such shipped scene and the examples are
// reachable (Engine::examplesReachable). The objects are built but
// have not entered the scene yet (Engine::LoadSceneNow enters them once the old scene is gone).
// On failure returns null and `error` names the file, the object path, the component and the
// field ("content/scenes/Level.json: object "Player/Eye", component FieldOfView, field
// "radius": expected a number").
std::unique_ptr<Scene> LoadSceneByName(Engine& engine, const std::string& name, std::string& error);
// Whether <content>/scenes/<name>.json is there to be read, for Engine::HasScene; false with
// the same message a load would give for a name that is not plain or a file that is missing.
bool SceneFileExists(const Engine& engine, const std::string& name, std::string& error);
std::unique_ptr<Scene> LoadSceneFromText(Engine& engine, const std::string& name,
                                         const std::string& file, const std::string& text,
                                         std::string& error);

}  // namespace hf
