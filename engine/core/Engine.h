// The engine: what components call (time, random, trace, and the services the app hands it:
// input, the settings store, scene loading, the platform) and the one function that owns the
// order of a frame (Engine::Frame, in Engine.cpp). Core builds none of those services itself;
// the app does (app/Services.h), and a bare engine has null input and a null platform.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace hf {

class Input;
class Store;

// Where the last frame's time went, for the frame-time benchmark: steady-clock readings around
// the physics steps and around each scene system's frame, nothing more.
struct FrameStats {
    double physicsSeconds = 0;  // every fixed step: the callbacks and the systems' steps
    int physicsSteps = 0;
    struct SystemFrame {
        std::type_index type;
        double seconds;
    };
    std::vector<SystemFrame> systemFrames;  // each scene system's frame, in their order
};

// How this run was asked to go; the app reads it when it builds the services.
struct EngineConfig {
    std::string contentDir = "content";
    std::string storePath;  // "" keeps the store in memory only
    std::uint64_t seed = 1;
    bool headless = true;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process; class-wide game operations (Pause, UnPause) reach the
    // current scene through it.
    static Engine& Current();
    static bool HasCurrent();

    const EngineConfig& config() const { return config_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    SequenceScheduler& sequences() { return sequences_; }

    // ---- Services handed in by the app ----
    Input& input() const { return *input_; }
    // Null restores the input with nothing held.
    void setInput(std::unique_ptr<Input> input);
    // The settings store; asking for it before the app installed one is a programming error.
    Store& store() const;
    bool hasStore() const { return store_ != nullptr; }
    void setStore(std::unique_ptr<Store> store);
    Platform& platform() const { return *platform_; }
    void setPlatform(std::unique_ptr<Platform> platform);

    // An engine-wide piece of a module (render settings...), created on first use from
    // `S(Engine&)`; like the app's services it outlives scenes and writes its part of the dump.
    template <class S>
    S& Service() {
        if (EngineService* s = findService(std::type_index(typeid(S)))) return static_cast<S&>(*s);
        auto made = std::make_unique<S>(*this);
        S& ref = *made;
        putService(std::type_index(typeid(S)), std::move(made));
        return ref;
    }

    // ---- Scenes ----
    Scene* scene() const { return scene_.get(); }
    // Loads content/scenes/<name>.json now, replacing the current scene. On failure the current
    // scene stays and `error` says why (file, object, component, field).
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    // Builds the current scene again from its file (saved while it plays) and puts it in place
    // of the old one; the player (the objects tagged "Player" and everything below them) keeps
    // its place, its view and what its components keep (Component::KeepOnReload) wherever the
    // same path is in the new file. A file that does not load leaves the old scene playing and
    // `error` says why.
    bool ReloadSceneNow(std::string* error = nullptr);
    // What the game calls: the load happens at the end of this frame.
    void LoadScene(const std::string& name);
    // A scene built in code (tests) becomes the current one.
    Scene& NewScene(const std::string& name);
    using SceneBuilder =
        std::function<std::unique_ptr<Scene>(Engine&, const std::string& name, std::string& error)>;
    // How scene names turn into scenes (the app installs the scene-file loader).
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // Whether a scene of that name can be loaded, for checks of the names components load (a
    // menu's first scene). Without a lookup installed nothing can be told, and every name passes.
    using SceneLookup = std::function<bool(const Engine&, const std::string& name)>;
    void setSceneLookup(SceneLookup lookup) { sceneLookup_ = std::move(lookup); }
    bool SceneExists(const std::string& name) const {
        return !sceneLookup_ || sceneLookup_(*this, name);
    }
    // Whether the current scene's load already reported this component's `field` (the scene
    // check, docs/scene-format.md): then what the component meets in play goes unsaid.
    bool ReportedAtLoad(const Component& component, std::string_view field) const {
        return reportedAtLoad_.contains({&component, std::string(field)});
    }

    // ---- Time, sound, leaving ----
    void SetTimeScale(float scale);
    // Clamped into [0, 1]; every scene's sound follows it.
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    // Ends the frame loop after this frame and tells the platform.
    void Quit();
    bool quitRequested() const { return quit_; }
    // Opens a web address in the player's browser through the platform. Only http and https
    // addresses are passed on; anything else is refused with a log line.
    void OpenURL(const std::string& url);

    // ---- The frame ----
    void Frame(float dt);
    void RunFrames(int count, float dt);
    const FrameStats& frameStats() const { return frameStats_; }

    // The final state for the dump: the objects and class-wide values, the engine's own state,
    // and each service's and scene system's part.
    nlohmann::json Dump() const;

private:
    void replaceScene(std::unique_ptr<Scene> next);
    EngineService* findService(std::type_index type) const;
    // Replaces the service kept under `type`, keeping its place in the order.
    EngineService* putService(std::type_index type, std::unique_ptr<EngineService> service);

    EngineConfig config_;
    Time time_;
    Trace trace_;
    Random random_;
    float masterVolume_ = 1;
    struct ServiceSlot {
        std::type_index type;
        std::unique_ptr<EngineService> service;
    };
    std::vector<ServiceSlot> services_;  // in the order they were first installed
    Input* input_ = nullptr;
    Store* store_ = nullptr;
    Platform* platform_ = nullptr;
    SequenceScheduler sequences_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    SceneBuilder sceneBuilder_;
    SceneLookup sceneLookup_;
    std::set<std::pair<const Component*, std::string>> reportedAtLoad_;
    bool quit_ = false;
    FrameStats frameStats_;
};

}  // namespace hf
