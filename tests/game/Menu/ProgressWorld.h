// A content folder of the test's own with scene files written by the test, loaded by name
// through the real scene loader into an engine with the real store; for the saved-progress,
// player-health and menu tests. Also keeps the content and error lines the log received.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "register.h"

namespace hf::test {

struct ProgressWorld {
    using json = nlohmann::json;
    static constexpr float kFrame = 1.0f / 60;

    std::filesystem::path base;
    std::vector<std::string> content;  // what the log got as missing content
    std::vector<std::string> errors;
    std::unique_ptr<AppEngine> engine;

    ProgressWorld() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        base = std::filesystem::temp_directory_path() /
               ("hf-progress-" + std::to_string(::getpid()) + "-" + (info ? info->name() : "x"));
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base / "scenes");
        game::RegisterAll(Registry::Get());
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") content.emplace_back(line);
            if (level == "error") errors.emplace_back(line);
        });
        EngineConfig config;
        config.contentDir = base.string();
        engine = std::make_unique<AppEngine>(config);
        engine->trace().KeepInMemory(true);
        Write("GameOver", {{"objects", json::array()}});
        Write("Credits", {{"objects", json::array()}});
    }
    ~ProgressWorld() {
        engine.reset();
        Log::SetSink({});
        std::filesystem::remove_all(base);
    }
    ProgressWorld(const ProgressWorld&) = delete;
    ProgressWorld& operator=(const ProgressWorld&) = delete;

    void Write(const std::string& name, const json& scene) const {
        std::ofstream(base / "scenes" / (name + ".json")) << scene.dump(2);
    }
    // Loads now, as the runner loads its first scene; nothing has started yet.
    void Load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->LoadSceneNow(name, &error)) << error;
    }

    Store& store() const { return engine->store(); }
    Scene& scene() const { return *engine->scene(); }
    std::uint64_t frame() const { return engine->time().frame; }
    void Frames(int n) const { engine->RunFrames(n, kFrame); }
    // Runs frames until the scene is no longer `name`; returns the frame that loaded the next.
    std::uint64_t FramesUntilSceneLeaves(const std::string& name, int limit = 1000) const {
        for (int i = 0; i < limit && scene().name() == name; ++i) engine->Frame(kFrame);
        return scene().name() == name ? 0 : frame();
    }

    template <class T>
    T* Find(const std::string& path) const {
        GameObject* o = scene().FindByPath(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    GameObject* Object(const std::string& path) const { return scene().FindByPath(path); }

    // Trace lines of `event`, optionally with `key` equal to `value`.
    std::vector<json> Lines(const std::string& event, const std::string& key = "",
                            const json& value = {}) const {
        std::vector<json> out;
        for (const json& l : engine->trace().lines())
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                out.push_back(l);
        return out;
    }
    // How many content lines mention `text`.
    int ContentAbout(const std::string& text) const {
        int n = 0;
        for (const std::string& l : content) n += l.find(text) != std::string::npos;
        return n;
    }
};

}  // namespace hf::test
