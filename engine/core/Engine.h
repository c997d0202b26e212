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
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace hf {

class Component;
class EventHook;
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
    // The piece if something made it, else null (nothing is made).
    template <class S>
    S* FindService() const {
        return static_cast<S*>(findService(std::type_index(typeid(S))));
    }

    // ---- Scenes ----
    Scene* scene() const { return scene_.get(); }
    // Loads content/scenes/<name>.json (or content/examples/<name>.json, see examplesReachable)
    // now, replacing the current scene. On failure the current
    // scene stays and `error` says why (file, object, component, field). `onLoaded` runs once
    // the new scene has been read and built, just before it replaces the current one: before
    // any of its objects is created or started, and never when the load fails.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr,
                      const std::function<void()>& onLoaded = {});
    // Builds the current scene again from its file (saved while it plays) and puts it in place
    // of the old one; the player (the objects tagged "Player" and everything below them) keeps
    // its place, its view and what its components keep (Component::KeepOnReload) wherever the
    // same path is in the new file. A file that does not load leaves the old scene playing and
    // `error` says why.
    bool ReloadSceneNow(std::string* error = nullptr);
    // What the game calls: the load happens at the end of this frame. `onLoaded` travels with
    // the request (see LoadSceneNow), for a step that must happen only once the scene is there
    // and before it starts. A later request in the same frame takes this one's place, `onLoaded`
    // and all.
    void LoadScene(const std::string& name, std::function<void()> onLoaded = {});
    // A scene built in code (tests) becomes the current one.
    Scene& NewScene(const std::string& name);
    using SceneBuilder =
        std::function<std::unique_ptr<Scene>(Engine&, const std::string& name, std::string& error)>;
    // How scene names turn into scenes (the app installs the scene-file loader).
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // Whether a scene of that name is there to load, without loading it: a menu asks before it
    // erases or fades. False says why in `error`. Without a lookup installed every name is there
    // (the load itself then tells).
    bool HasScene(const std::string& name, std::string* error = nullptr) const;
    // Whether a scene name may be found among the examples (content/examples) as well as the
    // shipped scenes: always for a load the app asks for (the command line, a test), and for
    // a load the game asks for only while an example plays. So the shipped game, started on
    // its menu, never leaves content/scenes, and an example's death or exit still comes back
    // to it through the shipped menu.
    bool examplesReachable() const;
    using SceneLookup =
        std::function<bool(const Engine&, const std::string& name, std::string& error)>;
    void setSceneLookup(SceneLookup lookup) { sceneLookup_ = std::move(lookup); }
    // Whether the current scene's load already reported this component's `field` (the scene
    // check, docs/scene-format.md): then what the component meets in play goes unsaid.
    bool ReportedAtLoad(const Component& component, std::string_view field) const {
        return reportedAtLoad_.contains({&component, std::string(field)});
    }

    // ---- Time, sound, leaving ----
    // The game's time scale. While time is held it only takes effect once the hold ends.
    void SetTimeScale(float scale);
    // The app's own pause (the window in the background or without the focus): game time
    // stands still, whatever any scene sets meanwhile, until the hold ends; then the scale the
    // game asked for last applies, so nothing set before the pause outlives it.
    void HoldTime(bool held);
    // Clamped into [0, 1]; every scene's sound follows it.
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    // Ends the frame loop after this frame and tells the platform.
    void Quit();
    bool quitRequested() const { return quit_; }
    // Opens a web address in the player's browser through the platform. Only http and https
    // addresses are passed on; anything else is refused with a log line.
    void OpenURL(const std::string& url);

    // ---- Event hooks ----
    // A hook whose actions fire it again, directly or through other hooks (a vendor whose sale
    // buys from itself), would recurse until the stack runs out. The engine keeps the hooks
    // firing inside one another, outermost first, and refuses one that would nest deeper than
    // kMaxHookDepth (EventHook::Invoke).
    static constexpr std::size_t kMaxHookDepth = 32;
    struct FiringHook {
        const EventHook* hook;
        const char* field;     // the hook's field name, which outlives the hook
        Ref<Component> owner;  // may be gone by the time a report reads it
    };
    std::vector<FiringHook>& firingHooks() { return firingHooks_; }

    // ---- The frame ----
    void Frame(float dt);
    void RunFrames(int count, float dt);
    const FrameStats& frameStats() const { return frameStats_; }

    // The final state for the dump: the objects and class-wide values, the engine's own state,
    // and each service's and scene system's part.
    nlohmann::json Dump() const;

private:
    // Reads and builds the scene `name` without touching the current one; null (and `error`
    // says why) when it does not load.
    std::unique_ptr<Scene> buildScene(const std::string& name, std::string* error);
    // Puts a built scene in place of the current one and says what its content lacks.
    void enterScene(std::unique_ptr<Scene> next);
    void replaceScene(std::unique_ptr<Scene> next);
    // Makes time_.timeScale the game's scale, or 0 while time is held.
    void applyTimeScale();
    EngineService* findService(std::type_index type) const;
    // Replaces the service kept under `type`, keeping its place in the order.
    EngineService* putService(std::type_index type, std::unique_ptr<EngineService> service);

    EngineConfig config_;
    Time time_;
    Trace trace_;
    Random random_;
    float masterVolume_ = 1;
    float gameTimeScale_ = 1;  // what the game asked for, held back while timeHeld_
    bool timeHeld_ = false;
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
    struct PendingLoad {
        std::string name;
        std::function<void()> onLoaded;
    };
    std::optional<PendingLoad> pendingLoad_;
    // The load (or HasScene lookup) under way is one the game asked for.
    mutable bool gameLoad_ = false;
    SceneBuilder sceneBuilder_;
    SceneLookup sceneLookup_;
    std::set<std::pair<const Component*, std::string>> reportedAtLoad_;
    bool quit_ = false;
    FrameStats frameStats_;
    std::vector<FiringHook> firingHooks_;
};

}  // namespace hf
