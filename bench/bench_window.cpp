// The window's frame time for each shipped scene at 1280x720 and each quality level, split into
// game logic, physics, drawing and sound (microseconds per frame, averaged). Physics and the
// scene systems' frames come from the engine's own frame stats; logic is the rest of the
// engine's frame; drawing is the renderer, the widgets and the swap. The window runs on a
// private Xvfb when there is no display, so `make bench` needs none.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ShippedContent.h"
#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "app/sound/OpenALOutput.h"
#include "app/ui/ImGuiLayer.h"
#include "app/window/GlWindow.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/LayerFile.h"
#include "helpers/Xvfb.h"
#include "register.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

double since(Clock::time_point from) {
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

// One window for every case: a private display when there is none, and sound on OpenAL Soft's
// null device so the bench plays nothing aloud.
struct WindowRig {
    std::unique_ptr<hf::test::XvfbDisplay> xvfb;
    hf::GlWindow window;
    bool ok = false;
    std::string error;

    WindowRig() {
        if (!std::getenv("DISPLAY")) {
            xvfb = std::make_unique<hf::test::XvfbDisplay>(1280, 720);
            if (!xvfb->ok()) {
                error = xvfb->reason();
                return;
            }
        }
        setenv("ALSOFT_DRIVERS", "null", 0);
        ok = window.Open("Hushfall bench", 1280, 720, error);
        if (!ok) return;
        std::string soundError;
        hf::InstallAudioOutput(hf::MakeOpenALOutput("", soundError));
    }
    ~WindowRig() { hf::InstallAudioOutput(nullptr); }

    static WindowRig& Get() {
        static WindowRig rig;
        return rig;
    }
};

const char* const kScenes[] = {"Menu",       "Farmstead", "TestLevel", "Warehouse",
                               "EnemyLevel", "Cabin",     "Credits",   "GameOver"};

void BM_WindowFrame(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    const int quality = static_cast<int>(state.range(1));
    WindowRig& rig = WindowRig::Get();
    if (!rig.ok) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::string error;
    if (!hf::bench::UseShippedContent(HUSHFALL_CONTENT_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    hf::EngineConfig config;
    config.contentDir = HUSHFALL_CONTENT_DIR;
    config.headless = false;
    hf::AppEngine engine(std::move(config));
    // The scene's shipped walk when it has one, so the player moves as in a demo.
    const std::string walk = std::string(HUSHFALL_CONTENT_DIR) + "/input/" + scene + "-walk.json";
    if (fs::exists(walk)) engine.setInput(hf::ScriptedInput::FromFile(walk, error));
    hf::Renderer renderer;
    hf::ImGuiLayer widgets;
    if (!renderer.Init(HUSHFALL_CONTENT_DIR, error) ||
        !widgets.Init(HUSHFALL_CONTENT_DIR, 1.0f, error) || !engine.LoadSceneNow(scene, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    hf::RenderSettings::Of(engine).SetQualityLevel(quality);

    double logic = 0, physics = 0, drawing = 0, sound = 0;
    int width = 0, height = 0;
    rig.window.DrawableSize(width, height);
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        engine.Frame(kFrame);
        const double frame = since(start);
        const hf::FrameStats& stats = engine.frameStats();
        double frameSound = 0;
        for (const hf::FrameStats::SystemFrame& s : stats.systemFrames)
            if (s.type == std::type_index(typeid(hf::AudioSystem))) frameSound += s.seconds * 1e6;
        physics += stats.physicsSeconds * 1e6;
        sound += frameSound;
        logic += frame - stats.physicsSeconds * 1e6 - frameSound;

        start = Clock::now();
        renderer.Draw(engine, width, height);
        widgets.BeginFrame(width, height, kFrame);
        widgets.DrawWidgets(engine);
        widgets.EndFrame();
        rig.window.Swap();
        drawing += since(start);
    }
    const hf::RenderCounts counts = renderer.lastFrame();
    widgets.Shutdown();
    renderer.Shutdown();
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["draws"] = counts.drawCalls;
    state.counters["triangles"] = double(counts.triangles);
    state.counters["logic_us"] = benchmark::Counter(logic, avg);
    state.counters["physics_us"] = benchmark::Counter(physics, avg);
    state.counters["draw_us"] = benchmark::Counter(drawing, avg);
    state.counters["sound_us"] = benchmark::Counter(sound, avg);
    state.SetLabel(scene + " " + hf::RenderSettings::Of(engine).qualityNames[quality]);
}
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"scene", "quality"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kScenes) - 1, 1), {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

// The Farmstead at its busiest in the whole game's walkthrough: the second guard chasing, the
// field's five wanderers about, the chase music coming in over the yard's drone (frames 3570 on,
// read off the walkthrough's trace). The walkthrough plays up to frame 3560 unmeasured, then
// each iteration is one frame of what follows; range(0) 0 times the frame headless (no
// drawing), 1 in the window at Normal quality with the drawing counted too.
void BM_FarmsteadBusiestFrame(benchmark::State& state) {
    const bool window = state.range(0) == 1;
    WindowRig* rig = nullptr;
    if (window) {
        rig = &WindowRig::Get();
        if (!rig->ok) {
            state.SkipWithError(rig->error.c_str());
            return;
        }
    }
    std::string error;
    if (!hf::bench::UseShippedContent(HUSHFALL_CONTENT_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    hf::EngineConfig config;
    config.contentDir = HUSHFALL_CONTENT_DIR;
    config.headless = !window;
    hf::AppEngine engine(std::move(config));
    engine.setInput(hf::ScriptedInput::FromFile(
        std::string(HUSHFALL_CONTENT_DIR) + "/input/Farmstead-playthrough.json", error));
    hf::Renderer renderer;
    hf::ImGuiLayer widgets;
    if ((window && (!renderer.Init(HUSHFALL_CONTENT_DIR, error) ||
                    !widgets.Init(HUSHFALL_CONTENT_DIR, 1.0f, error))) ||
        !engine.LoadSceneNow("Menu", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    hf::RenderSettings::Of(engine).SetQualityLevel(1);
    for (int frame = 0; frame < 3560; ++frame) engine.Frame(kFrame);
    int width = 0, height = 0;
    if (window) rig->window.DrawableSize(width, height);
    for (auto _ : state) {
        engine.Frame(kFrame);
        if (!window) continue;
        renderer.Draw(engine, width, height);
        widgets.BeginFrame(width, height, kFrame);
        widgets.DrawWidgets(engine);
        widgets.EndFrame();
        rig->window.Swap();
    }
    if (window) {
        widgets.Shutdown();
        renderer.Shutdown();
    }
    state.SetLabel(engine.scene() ? engine.scene()->name() : "no scene");
}
BENCHMARK(BM_FarmsteadBusiestFrame)
    ->ArgName("window")
    ->DenseRange(0, 1)
    ->Iterations(240)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
