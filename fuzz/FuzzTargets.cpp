// Feeding damaged files through the same paths the runner takes.
#include "fuzz/FuzzTargets.h"

#include <filesystem>
#include <string>

#include "app/Services.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLoader.h"
#include "game/register.h"

namespace hf::fuzz {

namespace {

// Runs raw bytes through the two text readers, scenes and input timelines, and then through a
// running engine. Game types are registered before anything is read. Input that the reader turns
// down ends the run early; what it accepts is played for three frames of 1/60 second in an engine
// built for that call alone.
EngineConfig Config() {
    EngineConfig c;
    // The navigation cache of fuzzed scenes goes to a folder of its own.
    c.contentDir = (std::filesystem::temp_directory_path() / "hf-fuzz-content").string();
    return c;
}

}  // namespace

void SceneFile(const std::uint8_t* data, std::size_t size) {
    game::RegisterAll(Registry::Get());
    // The size is passed along because the bytes carry no terminator and may hold zeros in the
    // middle.
    const std::string text(reinterpret_cast<const char*>(data), size);
    AppEngine engine{Config()};
    std::string error;
    std::unique_ptr<Scene> scene = LoadSceneFromText(engine, "Fuzz", "Fuzz.json", text, error);
    if (!scene) return;
    // Entering asks a builder for the scene, so this one hands over the scene already parsed. The
    // exchange leaves null behind: a second request gets null and the error text.
    engine.setSceneBuilder([&](Engine&, const std::string&, std::string& e) {
        e = "only the fuzzed scene";
        return std::exchange(scene, nullptr);
    });
    if (!engine.LoadSceneNow("Fuzz", &error)) return;
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
}

void InputFile(const std::uint8_t* data, std::size_t size) {
    game::RegisterAll(Registry::Get());
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<ScriptedInput> input = ScriptedInput::FromText(text, "in.json", error);
    if (!input) return;
    AppEngine engine{Config()};
    engine.setInput(std::move(input));
    engine.NewScene("Empty");
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
}

}  // namespace hf::fuzz
