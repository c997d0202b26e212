// The services the app hands the engine: the settings store (SQLite at the configured path, its
// writes traced), the scene-file loader, the platform (a null one headless, the desktop's in a
// window) and the render settings. The runner and every test that needs a real store or scene
// files build their engine through here.
#pragma once

#include "engine/core/Engine.h"

namespace hf {

// Installs the standard services on `engine`, from engine.config().
void InstallServices(Engine& engine);

// An engine with the standard services already installed.
class AppEngine : public Engine {
public:
    explicit AppEngine(EngineConfig config) : Engine(std::move(config)) { InstallServices(*this); }
};

}  // namespace hf
