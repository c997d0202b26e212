// The engine: the services components call (time, store, input, random, trace) and the one
// function that owns the order of a frame (Engine::Frame, in Engine.cpp).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace hf {

class Input;
class SettingsStore;

// Engine-wide presentation state that outlives scenes and appears in the dump.
struct EngineSettings {
    float masterVolume = 1;
    int qualityLevel = 2;
    std::vector<std::string> qualityNames{"Low", "Normal", "High"};
    bool fog = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float skyExposure = 1;
};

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
    SettingsStore& store() { return *store_; }
    Input& input() { return *input_; }
    void setInput(std::unique_ptr<Input> input);
    SequenceScheduler& sequences() { return sequences_; }
    EngineSettings& settings() { return settings_; }

    // ---- Scenes ----
    Scene* scene() const { return scene_.get(); }
    // Loads content/scenes/<name>.json now, replacing the current scene. On failure the current
    // scene stays and `error` says why (file, object, component, field).
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    // What the game calls: the load happens at the end of this frame.
    void LoadScene(const std::string& name);
    // A scene built in code (tests) becomes the current one.
    Scene& NewScene(const std::string& name);
    using SceneBuilder =
        std::function<std::unique_ptr<Scene>(Engine&, const std::string& name, std::string& error)>;
    // How scene names turn into scenes (the scene-file loader by default).
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }

    // ---- Time, sound, quality ----
    void SetTimeScale(float scale);
    void SetMasterVolume(float volume);
    void SetQualityLevel(int level);
    void Quit();
    bool quitRequested() const { return quit_; }
    // Opens a web address in the player's browser (no shell; headless runs only trace it).
    void OpenURL(const std::string& url);

    // ---- The frame ----
    void Frame(float dt);
    void RunFrames(int count, float dt);

    // The final state for the dump (objects, class-wide values, engine state, store).
    nlohmann::json Dump() const;

private:
    void replaceScene(std::unique_ptr<Scene> next);

    EngineConfig config_;
    Time time_;
    Trace trace_;
    Random random_;
    EngineSettings settings_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Input> input_;
    SequenceScheduler sequences_;
    std::unique_ptr<Scene> scene_;
    std::optional<std::string> pendingLoad_;
    SceneBuilder sceneBuilder_;
    bool quit_ = false;
};

}  // namespace hf
