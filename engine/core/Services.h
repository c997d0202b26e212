// The services the app hands the engine (input, the settings store, scene loading, the
// platform), and the engine-wide pieces its modules keep (render settings). Core knows them
// only through these interfaces; the app picks the real or the null ones.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace hf {

class Engine;

class EngineService {
public:
    virtual ~EngineService() = default;
    // The first step of every frame, before physics (input latches here).
    virtual void BeginFrame(Engine&) {}
    // A scene load is about to replace the current scene (the store commits without waiting).
    virtual void SceneChanging() {}
    // The engine is going away or the app goes to the background: finish what must not be lost.
    virtual void Shutdown() {}
    // Writes this service's own part of the dump (most under dump["engine"]).
    virtual void Dump(nlohmann::json& /*dump*/) const {}
};

// What only the platform can do: leave the game and open a web address in the browser.
class Platform : public EngineService {
public:
    virtual void Quit() = 0;
    // Called only with http and https addresses; the engine refuses every other kind.
    virtual void OpenURL(const std::string& url) = 0;
};

// Headless runs and tests: quitting ends the frame loop (the engine's flag), no browser opens.
class NullPlatform final : public Platform {
public:
    void Quit() override {}
    void OpenURL(const std::string&) override {}
};

}  // namespace hf
