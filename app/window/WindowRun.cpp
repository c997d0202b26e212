// The window's frame loop.
#include "app/window/WindowRun.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/Services.h"
#include "app/TraceVocabulary.h"
#include "app/draw/Renderer.h"
#include "app/sound/OpenALOutput.h"
#include "app/touch/TouchInput.h"
#include "app/ui/ImGuiLayer.h"
#include "app/window/DpScale.h"
#include "app/window/GlWindow.h"
#include "app/window/Lifecycle.h"
#include "app/window/Screenshot.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/input/InputReplay.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/LayerFile.h"

namespace hf {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadRun = 2;

int fail(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "hushfall: error: " << message << '\n';
    return kExitBadRun;
}

// The drawing's GL objects, built again whenever the context is new.
struct Drawing {
    Renderer renderer;
    ImGuiLayer widgets;

    bool Init(const std::string& contentDir, float dpScale, std::string& error) {
        return renderer.Init(contentDir, error) && widgets.Init(contentDir, dpScale, error);
    }
    void Shutdown() {
        widgets.Shutdown();
        renderer.Shutdown();
    }
};

// Watches the playing scene's file: saved while it plays, the scene is built again in place
// (Engine::ReloadSceneNow); a file that does not load leaves the old scene playing and its error
// on the screen until a save loads.
class SceneFileWatch {
public:
    explicit SceneFileWatch(std::string contentDir) : contentDir_(std::move(contentDir)) {}

    void Poll(AppEngine& engine) {
        if (!engine.scene()) return;
        const std::string& name = engine.scene()->name();
        std::error_code ec;
        // The file the scene was built from: a shipped scene's, or an example's.
        const char* folder = engine.scene()->example ? "examples" : "scenes";
        const auto stamp = std::filesystem::last_write_time(
            std::filesystem::path(contentDir_) / folder / (name + ".json"), ec);
        if (ec) return;
        // A scene the game moved to starts a new watch; only a save after that reloads.
        if (name != name_) {
            name_ = name;
            stamp_ = stamp;
            return;
        }
        if (stamp == stamp_) return;
        stamp_ = stamp;
        std::string error;
        if (engine.ReloadSceneNow(&error)) {
            error_.clear();
            name_ = engine.scene()->name();
            std::cerr << "hushfall: scene " << name_ << " reloaded from its saved file\n";
            return;
        }
        error_ = error;
        std::cerr << "hushfall: the saved scene does not load; the old one plays on: " << error
                  << '\n';
    }
    // The last save's error, shown over the game until a save loads.
    const std::string& error() const { return error_; }

private:
    std::string contentDir_;
    std::string name_;
    std::filesystem::file_time_type stamp_{};
    std::string error_;
};

// Plays the loaded scene until the game quits, the window closes, the system ends the app or
// the frame count is reached.
int playFrames(const WindowRun& run, AppEngine& engine, GlWindow& window, Drawing& drawing,
               TouchInput* touch, float dpScale) {
    // The press that resumes after a return is dropped by the filter, so no control sees it.
    Lifecycle lifecycle(
        engine,
        [touch] {
            if (touch) touch->ReleaseAll();
        },
        touch != nullptr);
    lifecycle.Install();

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    std::uint64_t frame = 0;
    SceneFileWatch watch(run.contentDir);
    int status = kExitOk;
    bool open = true;
    while (open && !engine.quitRequested() && (!run.frames || frame < *run.frames)) {
        open = PumpEvents(&drawing.widgets, touch);
        if (!open || lifecycle.terminating()) break;
        if (!lifecycle.drawing()) {
            // In the background: no frames and no drawing until the app comes back.
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            continue;
        }
        std::string error;
        if (lifecycle.TakeReturn() && window.ContextLost()) {
            drawing.Shutdown();
            if (!window.Recreate(error) || !drawing.Init(run.contentDir, dpScale, error)) {
                status = fail(error);
                break;
            }
        }

        const std::lock_guard<std::recursive_mutex> frameLock(lifecycle.frameMutex());
        int width = 0, height = 0;
        window.DrawableSize(width, height);
        if (touch) touch->SetScreen(width, height, dpScale, window.TouchScreen());

        const Clock::time_point now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        // The first frame has no previous one to measure from. The engine caps a long frame.
        const float dt = static_cast<float>(run.fixedDt || frame == 0 ? run.dt : elapsed);
        if (run.beforeFrame) run.beforeFrame(engine, frame);
        // Between frames, so a reload never lands in the middle of one.
        if (frame % kSceneWatchFrames == 0) watch.Poll(engine);
        engine.Frame(dt);

        // Render (window mode): the window's own step after the engine's frame.
        glViewport(0, 0, width, height);
        drawing.renderer.Draw(engine, width, height);
        drawing.widgets.BeginFrame(width, height, dt);
        drawing.widgets.DrawWidgets(engine);
        if (touch)
            touch->DrawControls(drawing.widgets.Overlay(), [&](const std::string& name) {
                return drawing.widgets.Picture(name);
            });
        // Back from the background, the game holds still until the first press: say so.
        if (lifecycle.paused()) drawing.widgets.DrawPausedSign(window.TouchScreen());
        if (!watch.error().empty())
            drawing.widgets.Overlay()->AddText(ImVec2(16, 16), IM_COL32(255, 96, 80, 255),
                                               watch.error().c_str());
        drawing.widgets.EndFrame();
        if (run.drawn) run.drawn(engine, frame);
        ++frame;
        std::vector<std::string> shots;
        if (run.screenshotEvery && frame % run.screenshotEvery == 0)
            shots.push_back(run.scene + "-" + ScreenshotFrame(frame, run.frames));
        if (const auto at = run.screenshotAt.find(frame); at != run.screenshotAt.end())
            shots.push_back(at->second);
        for (const std::string& shot : shots) {
            const std::string path =
                (std::filesystem::path(run.screenshotsDir) / (shot + ".png")).string();
            if (WriteFramebufferPng(path, width, height, error)) {
                std::cout << path << '\n';
            } else {
                std::cerr << "hushfall: error: " << error << '\n';
                status = kExitWriteFailed;
            }
        }
        window.Swap();
    }
    lifecycle.Uninstall();
    return status;
}

}  // namespace

std::string ScreenshotFrame(std::uint64_t frame, std::optional<std::uint64_t> lastFrame) {
    const std::size_t width =
        std::max<std::size_t>(6, std::to_string(lastFrame.value_or(0)).size());
    std::string digits = std::to_string(frame);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

bool PumpEvents(ImGuiLayer* widgets, TouchInput* touch) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (widgets) widgets->HandleEvent(e);
        if (touch) touch->Handle(e);
    }
    return open;
}

int RunWindow(const WindowRun& run) {
    std::string error;
    // Read before anything opens, so a bad file stops the run as it does headless.
    std::unique_ptr<ScriptedInput> scripted;
    if (run.inputFile) {
        scripted = ScriptedInput::FromFile(*run.inputFile, error);
        if (!scripted) return fail(error);
    }
    std::optional<LayerTable> layers = ReadLayerFile(LayerFilePath(run.contentDir), error);
    if (!layers) return fail(error);
    Layers::SetTable(std::move(*layers));
    if (run.screenshotEvery || !run.screenshotAt.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(run.screenshotsDir, ec);
        if (ec)
            return fail("cannot make the screenshot folder \"" + run.screenshotsDir +
                        "\": " + ec.message());
    }

    // Touches reach the widgets as mouse events and the controls as touches; set before SDL
    // starts, since the defaults differ between phones and desktops.
    TouchInput::ConfigureHints();
    GlWindow window;
    if (!window.Open("Hushfall", run.width, run.height, error)) return fail(error);

    // The sound device outlives the engine, whose sources hold its voices.
    std::unique_ptr<AudioOutput> sound = MakeOpenALOutput("", error);
    if (!sound) std::cerr << "hushfall: no sound (" << error << "); playing silent\n";
    InstallAudioOutput(std::move(sound));

    int status = kExitOk;
    {
        EngineConfig config;
        config.contentDir = run.contentDir;
        config.storePath = run.storePath;
        config.seed = run.seed;
        config.headless = false;
        AppEngine engine(std::move(config));
        if (run.traceFile && !engine.trace().OpenFile(*run.traceFile)) {
            InstallAudioOutput(nullptr);
            return fail("cannot write the trace file \"" + *run.traceFile + "\"");
        }
        engine.trace().KeepOnly(run.traceEvents);

        TouchInput* touch = nullptr;
        // Kept to ask, once the run is over, what the walkthrough could not do.
        const ScriptedInput* timeline = scripted.get();
        if (scripted) {
            engine.setInput(std::move(scripted));
        } else {
            auto made = std::make_unique<TouchInput>(&engine.store());
            touch = made.get();
            // The pointer lock the game asks for is applied to this window.
            touch->SetWindow(window.sdl());
            engine.setInput(std::move(made));
        }
        const float dpScale = WindowDpScale(engine.store(), window.DisplayIndex());
        // Installed after the input, so each frame it sees what the input latched.
        if (run.recordFile &&
            !engine.Service<InputRecorder>().Open(*run.recordFile, run.scene, run.seed, error)) {
            InstallAudioOutput(nullptr);
            return fail(error);
        }

        Drawing drawing;
        if (!drawing.Init(run.contentDir, dpScale, error)) {
            status = fail(error);
        } else if (!engine.LoadSceneNow(run.scene, &error)) {
            status = fail(error);
        } else {
            status = playFrames(run, engine, window, drawing, touch, dpScale);
            if (timeline) {
                for (const std::string& line :
                     timeline->NeverFiring(app::GameTraceVocabulary(Registry::Get())))
                    Log::Content(line);
                for (const std::string& line : timeline->SwallowedLooks()) Log::Content(line);
            }
        }
        drawing.Shutdown();
        if (!engine.store().Flush())
            std::cerr << "hushfall: error: the settings store could not be committed\n";
        if (run.recordFile && !engine.Service<InputRecorder>().Close()) {
            std::cerr << "hushfall: error: could not write the replay file \"" << *run.recordFile
                      << "\"\n";
            status = status ? status : kExitWriteFailed;
        }
        if (run.traceFile && !engine.trace().Close()) {
            std::cerr << "hushfall: error: could not write the trace file \"" << *run.traceFile
                      << "\"\n";
            status = status ? status : kExitWriteFailed;
        }
    }
    InstallAudioOutput(nullptr);
    return status;
}

}  // namespace hf
