// A scene written the way a designer writes it (scene-file JSON), run headless on the real
// engine: physics, sound clocks, the settings store (in memory, or in the file given), scripted
// input, with the trace kept and every log line collected.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLoader.h"
#include "engine/core/Store.h"
#include "register.h"

namespace hf::test {

class Stage {
public:
    static constexpr float kFrame = 1.0f / 60;

    explicit Stage(std::string storePath = "", std::uint64_t seed = 1)
        : engine(EngineConfig{"content", std::move(storePath), seed}) {
        game::RegisterAll(Registry::Get());
        engine.trace().KeepInMemory(true);
        std::string error;
        auto in = ScriptedInput::FromJson({{"events", nlohmann::json::array()}}, "test", error);
        input = in.get();
        engine.setInput(std::move(in));
        engine.setSceneBuilder([this](Engine& e, const std::string& name, std::string& error) {
            auto it = scenes.find(name);
            if (it == scenes.end()) {
                error = "no scene \"" + name + "\" on this stage";
                return std::unique_ptr<Scene>();
            }
            return LoadSceneFromText(e, name, name + ".json", it->second.dump(), error);
        });
        Log::SetSink([this](std::string_view level, std::string_view line) {
            logs.emplace_back(std::string(level), std::string(line));
        });
    }
    ~Stage() { Log::SetSink({}); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Adds a scene by name and loads it now, as a scene load at the end of a frame would.
    void Load(const std::string& name, nlohmann::json doc) {
        scenes[name] = std::move(doc);
        Reload(name);
    }
    void Reload(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(name, &error)) << error;
    }

    GameObject* Find(const std::string& path) const { return engine.scene()->FindByPath(path); }
    template <class T>
    T* Get(const std::string& path) const {
        GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << "no object at " << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    void Frames(int n) { engine.RunFrames(n, kFrame); }
    std::uint64_t frame() const { return engine.time().frame; }
    Store& store() { return engine.store(); }

    // Trace lines of one event whose `key` holds `value` (every line of the event without a key).
    std::vector<nlohmann::json> Events(const std::string& event, const std::string& key = "",
                                       const nlohmann::json& value = {}) {
        std::vector<nlohmann::json> out;
        for (const auto& l : engine.trace().lines())
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                out.push_back(l);
        return out;
    }
    // The frames of those lines, in order.
    std::vector<int> FramesOf(const std::string& event, const std::string& key,
                              const nlohmann::json& value) {
        std::vector<int> out;
        for (const auto& l : Events(event, key, value)) out.push_back(l["frame"].get<int>());
        return out;
    }
    // The messages logged at `level`: "content" (scene content that is missing), "error",
    // "warning" or "info".
    std::vector<std::string> LogsAt(const std::string& level) const {
        std::vector<std::string> out;
        for (const auto& [l, message] : logs)
            if (l == level) out.push_back(message);
        return out;
    }
    std::vector<std::string> Reported() const { return LogsAt("content"); }

    AppEngine engine;
    ScriptedInput* input = nullptr;
    std::map<std::string, nlohmann::json> scenes;
    std::vector<std::pair<std::string, std::string>> logs;  // level, message
};

// The scene's sound clips, each a stretch of silence of the given length in seconds.
inline nlohmann::json Clips(const std::vector<std::pair<std::string, float>>& clips) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, length] : clips) list.push_back({{"name", name}, {"silence", length}});
    return {{"name", "Sounds"}, {"components", {{{"type", "AudioClips"}, {"clips", list}}}}};
}

// A hook action as scene files write it.
inline nlohmann::json Call(const std::string& target, const std::string& component,
                           const std::string& call, nlohmann::json arg = nullptr) {
    nlohmann::json a = {{"target", target}, {"call", call}};
    if (!component.empty()) a["component"] = component;
    if (!arg.is_null()) a["arg"] = std::move(arg);
    return a;
}

}  // namespace hf::test
