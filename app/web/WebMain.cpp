// The web build's executable: the window's pieces (SDL2 on a canvas, WebGL 2, OpenAL over
// WebAudio, the touch layer, the widgets) with the browser driving the frames. The page
// (shell.html) mounts the store's folder from IndexedDB, shows "Tap to play", and on that tap
// calls hf_web_start; its visibility and pagehide handlers call hf_web_background.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "app/sound/OpenALOutput.h"
#include "app/touch/TouchInput.h"
#include "app/ui/ImGuiLayer.h"
#include "app/window/DpScale.h"
#include "app/window/GlWindow.h"
#include "app/window/Lifecycle.h"
#include "app/window/WindowRun.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/InputReplay.h"
#include "engine/scene/LayerFile.h"
#include "engine/store/SettingsStore.h"
#include "game/register.h"

namespace hf {

namespace {

constexpr const char* kContentDir = "/content";
// The store's folder is IndexedDB's (mounted by the page before the game starts).
constexpr const char* kStorePath = "/save/settings.db";
constexpr float kFirstFrameDt = 1.0f / 60.0f;
// Where a recording of the session is kept while it plays (the page's memory, not the store).
constexpr const char* kRecordingPath = "/tmp/hushfall.replay";

// The browser is the platform: an address opens in a new tab; quitting shows the page's own
// "closed" screen, since a page cannot close itself.
class WebPlatform final : public Platform {
public:
    void Quit() override {}
    void OpenURL(const std::string& url) override {
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    }
};

// Everything one page holds while the game runs; the browser calls frame() once per display
// refresh.
struct WebGame {
    GlWindow window;
    std::unique_ptr<AppEngine> engine;
    TouchInput* touch = nullptr;
    SettingsStore* store = nullptr;
    Renderer renderer;
    ImGuiLayer widgets;
    std::unique_ptr<Lifecycle> lifecycle;
    float dpScale = 1;
    int cssWidth = 0, cssHeight = 0;
    std::uint64_t frames = 0;
    std::uint64_t persistedCommits = 0;
    bool storageRefusalReported = false;  // a browser that refuses writes is said once
    std::chrono::steady_clock::time_point last;
    int traceObserver = -1;
};

WebGame* game = nullptr;

// Copies the store's folder to IndexedDB when a commit has reached the file since the last copy.
// A copy in flight is left to finish; the next frame asks again.
void persistStore(WebGame& g) {
    if (!g.store) return;
    const std::uint64_t commits = g.store->CommitCount();
    if (commits == g.persistedCommits) return;
    const int started =
        EM_ASM_INT({ return Module.hushfallPersist ? Module.hushfallPersist() : 0; });
    if (started) g.persistedCommits = commits;
}

// The canvas follows the page's size; the drawable is that size in device pixels.
void followPageSize(WebGame& g) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const int cw = static_cast<int>(w), ch = static_cast<int>(h);
    if (cw <= 0 || ch <= 0 || (cw == g.cssWidth && ch == g.cssHeight)) return;
    g.cssWidth = cw;
    g.cssHeight = ch;
    const double ratio = emscripten_get_device_pixel_ratio();
    emscripten_set_canvas_element_size("#canvas", static_cast<int>(cw * ratio),
                                       static_cast<int>(ch * ratio));
    SDL_SetWindowSize(g.window.sdl(), cw, ch);
}

// A phone's browser (or any with a touch screen): the on-screen controls and the touch rules.
// SDL learns of a touch screen only from its first touch, the browser says so at once.
bool touchScreen(const WebGame& g) {
    return g.window.TouchScreen() || EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 1 : 0; });
}

void frameBody();

// The frame's own time (the engine's frame, its drawing and the store), for the page's figures.
void frame(void*) {
    const auto begin = std::chrono::steady_clock::now();
    frameBody();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    EM_ASM(
        {
            if (Module.hushfallFrameMs) Module.hushfallFrameMs($0);
        },
        ms);
}

void frameBody() {
    WebGame& g = *game;
    AppEngine& engine = *g.engine;
    PumpEvents(&g.widgets, g.touch);
    if (engine.quitRequested()) {
        emscripten_cancel_main_loop();
        engine.store().Flush();
        persistStore(g);
        EM_ASM({
            if (Module.hushfallQuit) Module.hushfallQuit();
        });
        return;
    }
    if (!g.lifecycle->drawing()) {
        // In the background: no frames and no drawing until the page shows again.
        g.last = std::chrono::steady_clock::now();
        persistStore(g);
        return;
    }
    followPageSize(g);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (g.touch) g.touch->SetScreen(width, height, g.dpScale, touchScreen(g));

    const auto now = std::chrono::steady_clock::now();
    const float dt =
        g.frames == 0 ? kFirstFrameDt : std::chrono::duration<float>(now - g.last).count();
    g.last = now;
    engine.Frame(dt);

    // Render: the window's own step after the engine's frame.
    glViewport(0, 0, width, height);
    g.renderer.Draw(engine, width, height);
    g.widgets.BeginFrame(width, height, dt);
    g.widgets.DrawWidgets(engine);
    if (g.touch)
        g.touch->DrawControls(g.widgets.Overlay(),
                              [&](const std::string& name) { return g.widgets.Picture(name); });
    // Back from the background, the game holds still until the first touch: say so.
    if (g.lifecycle->paused()) g.widgets.DrawPausedSign(touchScreen(g));
    g.widgets.EndFrame();
    ++g.frames;
    if (g.frames == 1)
        EM_ASM({
            if (Module.hushfallFirstFrame) Module.hushfallFirstFrame();
        });

    if (g.store) g.store->CommitDue();
    persistStore(g);
}

int start(const std::string& scene, bool record) {
    game::RegisterAll(Registry::Get());
    std::string error;
    std::optional<LayerTable> layers = ReadLayerFile(LayerFilePath(kContentDir), error);
    if (!layers) {
        std::cerr << "hushfall: error: " << error << '\n';
        return 2;
    }
    Layers::SetTable(std::move(*layers));

    game = new WebGame();
    WebGame& g = *game;
    TouchInput::ConfigureHints();
    // An RGBA canvas: the renderer resolves its multisampled RGBA8 target straight into the
    // window, which WebGL allows only between framebuffers of the same format.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    if (!g.window.Open("Hushfall", 960, 540, error)) {
        std::cerr << "hushfall: error: " << error << '\n';
        return 2;
    }
    // Made inside the first tap, so the browser lets the sound start.
    std::unique_ptr<AudioOutput> sound = MakeOpenALOutput("", error);
    if (!sound) std::cerr << "hushfall: no sound (" << error << "); playing silent\n";
    InstallAudioOutput(std::move(sound));

    EngineConfig config;
    config.contentDir = kContentDir;
    config.storePath = kStorePath;
    config.headless = false;
    g.engine = std::make_unique<AppEngine>(std::move(config));
    AppEngine& engine = *g.engine;
    engine.setPlatform(std::make_unique<WebPlatform>());
    g.store = dynamic_cast<SettingsStore*>(&engine.store());
    // The page's trace hook: every line as the engine emits it.
    g.traceObserver = engine.trace().AddObserver([](const nlohmann::ordered_json& line) {
        const std::string text = line.dump();
        EM_ASM(
            {
                if (Module.hushfallTraceLine) Module.hushfallTraceLine(UTF8ToString($0));
            },
            text.c_str());
    });

    auto made = std::make_unique<TouchInput>(&engine.store());
    g.touch = made.get();
    g.touch->SetWindow(g.window.sdl());
    engine.setInput(std::move(made));
    // Installed after the input, so each frame it sees what the input latched.
    if (record &&
        !engine.Service<InputRecorder>().Open(kRecordingPath, scene, engine.config().seed, error))
        std::cerr << "hushfall: error: " << error << '\n';
    g.dpScale = DpScaleFrom(engine.store().GetFloat(kDpScaleKey),
                            static_cast<float>(emscripten_get_device_pixel_ratio() * 96.0));
    followPageSize(g);

    if (!g.renderer.Init(kContentDir, error) || !g.widgets.Init(kContentDir, g.dpScale, error) ||
        !engine.LoadSceneNow(scene, &error)) {
        std::cerr << "hushfall: error: " << error << '\n';
        return 2;
    }
    g.lifecycle = std::make_unique<Lifecycle>(engine, [] {
        if (game && game->touch) game->touch->ReleaseAll();
    });
    g.lifecycle->Install();
    g.last = std::chrono::steady_clock::now();
    emscripten_set_main_loop_arg(&frame, nullptr, 0, false);
    return 0;
}

}  // namespace

}  // namespace hf

extern "C" {

// The page's first tap: starts the game on `scene` (the menu unless the address names another),
// recording the session for a replay when `record` is not 0.
EMSCRIPTEN_KEEPALIVE int hf_web_start(const char* scene, int record) {
    if (hf::game) return 0;
    return hf::start(scene && scene[0] ? scene : "Menu", record != 0);
}

// The session's recording so far (docs/input-format.md, "Replays"), for the page to offer as a
// download; empty when the session is not recorded. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* hf_web_recording() {
    hf::InputRecorder* recorder =
        hf::game ? hf::game->engine->FindService<hf::InputRecorder>() : nullptr;
    const std::string text = recorder ? recorder->Text() : "";
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The page went to the background (visibilitychange to hidden, pagehide) or came back: the
// lifecycle events a phone's SDL would send, through the same filter.
EMSCRIPTEN_KEEPALIVE void hf_web_background(int hidden) {
    if (!hf::game) return;
    SDL_Event e{};
    e.type = hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    if (hidden) hf::persistStore(*hf::game);
}

// For the page's test hook: the engine's dump (every object, the class-wide values, the store)
// as JSON text; the caller frees it.
EMSCRIPTEN_KEEPALIVE char* hf_web_dump() {
    if (!hf::game) return nullptr;
    const std::string text =
        hf::game->engine->Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The page's copy to IndexedDB finished; `ok` 0 when the browser refused it.
EMSCRIPTEN_KEEPALIVE void hf_web_persisted(int ok) {
    if (ok || !hf::game || hf::game->storageRefusalReported) return;
    hf::game->storageRefusalReported = true;
    hf::Log::Error(
        "settings store: the browser's storage refuses writes; progress is kept only until the "
        "page closes");
}
}

int main() {
    // The page starts the game on its first tap (hf_web_start); until then nothing runs.
    return 0;
}
