// Scenes for the game-flow tests: a content folder of the test case's own (removed afterwards)
// that scene files are written into, and an engine with the standard services that loads them
// by name, exactly as the game does. Input is scripted; the trace is kept in memory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/DEBUGMANAGER.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "game/register.h"

namespace hf::test {

using json = nlohmann::json;

inline constexpr float kFlowFrame = 1.0f / 60;

// A floor and a player standing on it: capsule, controller, camera holder, camera and bob.
inline json FloorJson() {
    return {{"name", "Floor"},
            {"position", {0, -0.5, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}};
}
inline json PlayerJson() {
    return {{"name", "Player"},
            {"tag", "Player"},
            {"layer", "Player"},
            {"position", {0, 1, 0}},
            {"components",
             {{{"type", "CharacterCapsule"}},
              {{"type", "PlayerController"}, {"Camera", "Player/CameraHolder"}}}},
            {"children",
             {{{"name", "CameraHolder"},
               {"position", {0, 0.6, 0}},
               {"children",
                {{{"name", "Camera"},
                  {"components", {{{"type", "Camera"}}, {{"type", "HeadBob"}}}}}}}}}}};
}

// The opener a level starts its cutscene with: an object whose own short timeline, at 0, runs
// the Cutscene on "Intro".
inline json OpenerJson() {
    return {{"name", "Opener"},
            {"components",
             {{{"type", "TimelinePlayer"},
               {"duration", 0.1},
               {"playOnAwake", true},
               {"cues",
                {{{"time", 0},
                  {"actions",
                   {{{"target", "Intro"}, {"component", "Cutscene"}, {"call", "Run"}}}}}}}}}}};
}

// A game scene: the floor and the player, the touch controls, a pause menu (hidden, with its
// resume button) and its PauseGame, a fade overlay and a one-second cutscene "Intro".
inline json GameLevelJson() {
    return json::array(
        {FloorJson(),
         PlayerJson(),
         {{"name", "TouchUI"}, {"children", {{{"name", "Stick"}}}}},
         {{"name", "PauseMenu"},
          {"components", {{{"type", "Canvas"}, {"enabled", false}}}},
          {"children",
           {{{"name", "Resume"},
             {"components",
              {{{"type", "Button"},
                {"OnClick",
                 {{{"target", "Pause"},
                   {"component", "PauseGame"},
                   {"call", "ResumeGame"}}}}}}}}}}},
         {{"name", "Pause"},
          {"components",
           {{{"type", "PauseGame"}, {"TouchUI", "TouchUI"}, {"Canvas", "PauseMenu"}}}}},
         {{"name", "Fade"},
          {"components",
           {{{"type", "Animator"}, {"parameters", {{{"name", "Fade"}, {"type", "bool"}}}}}}}},
         {{"name", "Intro"},
          {"components",
           {{{"type", "TimelinePlayer"}, {"duration", 1.0}},
            {{"type", "Cutscene"},
             {"TouchUI", "TouchUI"},
             {"playableDirector", "Intro"},
             {"CutsceneFade", "Fade"}}}}}});
}

// The class-wide values these tests read, back at their defaults, for cases that build more than
// one level in a process (a table of cases, or a filtered run of several cases).
inline void FreshSharedState() {
    PlayerController::UnPause();
    PauseGame::Cutscene = true;
    DestroyDistance::destroyDistance = 150;
    DEBUGMANAGER::t = nullptr;
    DEBUGMANAGER::t2 = nullptr;
}

struct FlowLevel {
    std::filesystem::path dir;
    std::unique_ptr<AppEngine> engine;
    ScriptedInput* input = nullptr;

    FlowLevel() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("hf-flow-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "x"));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        game::RegisterAll(Registry::Get());
        FreshSharedState();
        EngineConfig config;
        config.contentDir = dir.string();
        engine = std::make_unique<AppEngine>(config);
        engine->trace().KeepInMemory(true);
        std::string error;
        auto in = ScriptedInput::FromJson({{"events", json::array()}}, "test", error);
        input = in.get();
        engine->setInput(std::move(in));
    }
    ~FlowLevel() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
    FlowLevel(const FlowLevel&) = delete;
    FlowLevel& operator=(const FlowLevel&) = delete;

    // Writes content/scenes/<name>.json holding `objects`.
    void Write(const std::string& name, const json& objects) {
        std::ofstream(dir / "scenes" / (name + ".json")) << json{{"objects", objects}}.dump(2);
    }
    // Loads a written scene now; the test fails if it does not load.
    void Load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->LoadSceneNow(name, &error)) << error;
    }

    Scene& scene() const { return *engine->scene(); }
    Input& in() const { return engine->input(); }
    template <class T>
    T* Get(const std::string& path) const {
        GameObject* o = scene().FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameObject* Object(const std::string& path) const { return scene().FindByPath(path); }

    void Frames(int n, float dt = kFlowFrame) { engine->RunFrames(n, dt); }
    // The key is down in the next frame, which runs; it is released for the frame after.
    void Tap(KeyCode key) {
        input->SetKey(key, true);
        Frames(1);
        input->SetKey(key, false);
    }
    // The same, and the frame after runs too, so a following tap is a new press.
    void TapAndRelease(KeyCode key) {
        Tap(key);
        Frames(1);
    }

    std::uint64_t frame() const { return engine->time().frame; }
    // The trace lines of one event, in order.
    std::vector<json> Lines(const std::string& event) const {
        std::vector<json> out;
        for (const json& l : engine->trace().lines())
            if (l["event"] == event) out.push_back(l);
        return out;
    }
    // The events of the trace from line `from` on; a hook's line carries its name
    // ("hook OnStopped").
    std::vector<std::string> EventsSince(std::size_t from) const {
        std::vector<std::string> out;
        const auto& lines = engine->trace().lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            std::string e = lines[i]["event"];
            if (e == "hook") e += " " + lines[i]["hook"].get<std::string>();
            out.push_back(e);
        }
        return out;
    }
    // How many times the hook named `hook` fired.
    int Fired(const std::string& hook) const {
        int n = 0;
        for (const json& l : Lines("hook")) n += l["hook"] == hook;
        return n;
    }
    std::size_t traceSize() const { return engine->trace().lines().size(); }
};

}  // namespace hf::test
