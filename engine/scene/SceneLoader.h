// Scene files: JSON under <content>/scenes/<name>.json, resolved completely at load.
// The format is documented in docs/scene-format.md.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/JsonText.h"

namespace hf {

class Engine;

// Builds the scene named `name` from <content>/scenes/<name>.json. The objects are built but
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
