// A level written as scene-file text, the way a designer sets it up, loaded through the real
// scene loader and run headless at 60 frames a second with scripted input, the real store (in
// memory, or in a file when given one) and the trace kept in memory.
//
// Every level starts with a floor, a look ray ("Eye" at [0, 1, 0] looking along +z, 5 units,
// with "Nothing" as its placeholder), a sound bank ("Sounds") and a hook target ("Counter", a
// Probe whose Ping hooks can call). Tests add their own objects.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Scripts/PlayerController/RayCaster.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/Probe.h"
#include "register.h"

namespace hf::test {

inline constexpr float kLevelFrame = 1.0f / 60;

// Clips of the sound bank: "click" 0.5 s, "clack" 1.5 s, "tick" 1 s looping in use, "ring" 1 s.
inline nlohmann::json BaseObjects() {
    return nlohmann::json::parse(R"([
        { "name": "Floor", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
        { "name": "Nothing" },
        { "name": "Eye", "position": [0, 1, 0],
          "components": [ { "type": "RayCaster", "TempCollider": "Nothing", "Distance": 5 } ] },
        { "name": "Sounds",
          "components": [ { "type": "AudioClips", "clips": [
              { "name": "click", "tone": 440, "length": 0.5 },
              { "name": "clack", "tone": 220, "length": 1.5 },
              { "name": "tick", "noise": 1.0 },
              { "name": "ring", "tone": 880, "length": 1.0 } ] } ] },
        { "name": "Counter", "components": [ { "type": "Probe" } ] }
    ])");
}

struct DesignedLevel {
    AppEngine engine;
    ScriptedInput* input = nullptr;
    std::vector<std::string> contentLines;  // what Log::Content reported
    nlohmann::json objects;

    explicit DesignedLevel(std::string storePath = "")
        : engine(EngineConfig{"content", std::move(storePath)}) {
        game::RegisterAll(Registry::Get());
        RegisterTestTypes();
        std::string error;
        auto in = ScriptedInput::FromJson({{"events", nlohmann::json::array()}}, "test", error);
        input = in.get();
        engine.setInput(std::move(in));
        engine.trace().KeepInMemory(true);
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") contentLines.emplace_back(line);
        });
        engine.setSceneBuilder([this](Engine& e, const std::string& name, std::string& err) {
            nlohmann::json all = BaseObjects();
            for (const auto& o : objects) all.push_back(o);
            return LoadSceneFromText(e, name, name + ".json",
                                     nlohmann::json{{"objects", all}}.dump(), err);
        });
    }
    ~DesignedLevel() { Log::SetSink({}); }
    DesignedLevel(const DesignedLevel&) = delete;
    DesignedLevel& operator=(const DesignedLevel&) = delete;

    // Loads (or loads again: a resumed game) the level with `extra` objects beside the base ones.
    void Load(const nlohmann::json& extra, const std::string& name = "Level") {
        objects = extra;
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(name, &error)) << error;
    }

    Scene& scene() { return *engine.scene(); }
    GameObject* Find(const std::string& path) {
        GameObject* o = scene().FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        GameObject* o = Find(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return c;
    }
    GameObject* Eye() { return Find("Eye"); }
    RayCaster* Ray() { return Get<RayCaster>("Eye"); }
    int Pings() { return Get<Probe>("Counter")->pings; }
    std::uint64_t frame() const { return engine.time().frame; }

    void Frames(int n) { engine.RunFrames(n, kLevelFrame); }
    // Runs until `done` holds; the number of frames run, or -1 after `limit`.
    template <class F>
    int Until(F done, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(kLevelFrame);
            if (done()) return i;
        }
        return -1;
    }
    // One frame in which `key` goes down; it is let go before the next.
    void Press(KeyCode key = KeyCode::E) {
        input->SetKey(key, true);
        engine.Frame(kLevelFrame);
        input->SetKey(key, false);
    }
    // Turns the look ray to face along the yaw (0 looks at +z) and waits for a physics step
    // to publish what it now sees.
    void Look(float yaw) {
        Eye()->transform().localRotation = EulerToQuat({0, yaw, 0});
        Frames(3);
    }

    // Trace lines of one event, optionally only those whose `key` equals `value`.
    std::vector<nlohmann::json> Lines(const std::string& event, const std::string& key = "",
                                      const nlohmann::json& value = {}) {
        std::vector<nlohmann::json> out;
        for (const auto& l : engine.trace().lines())
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                out.push_back(l);
        return out;
    }
    // Frames in which the hook `hook` of `object` fired, in order.
    std::vector<int> HookFrames(const std::string& object, const std::string& hook) {
        std::vector<int> frames;
        for (const auto& l : Lines("hook", "object", object))
            if (l["hook"] == hook) frames.push_back(l["frame"]);
        return frames;
    }
    // The events of the trace that `keep` accepts, as "event:detail" strings, in order.
    template <class F>
    std::vector<std::string> Story(F keep) {
        std::vector<std::string> out;
        for (const auto& l : engine.trace().lines())
            if (std::string s = keep(l); !s.empty()) out.push_back(s);
        return out;
    }
    int ContentLinesAbout(const std::string& text) const {
        int n = 0;
        for (const auto& l : contentLines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace hf::test
