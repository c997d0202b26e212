// The window's frame time per scene at a given drawable size, measured as the web build's page
// measures its own (the engine's frame, the renderer and the widgets), plus the swap, where
// Mesa's software GL (llvmpipe) does the drawing that the browser leaves to its GPU process. No
// input and the default quality level, as the browser's figures have. The window runs on a
// private Xvfb of that size. Prints one line per scene: "SCENE WORK_MS FRAME_MS DRAWS TRIANGLES",
// medians of FRAMES frames after 30, and the draw calls and triangles of the last frame. A scene
// given as NAME@LEVEL is drawn at that quality level (0 Low, 1 Normal, 2 High) instead.
//
//   hf_window_frames WIDTH HEIGHT DP_SCALE FRAMES SCENE[@LEVEL]...
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ShippedContent.h"
#include "app/Services.h"
#include "app/draw/Renderer.h"
#include "app/sound/OpenALOutput.h"
#include "app/ui/ImGuiLayer.h"
#include "app/window/GlWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/LayerFile.h"
#include "helpers/Xvfb.h"
#include "register.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kWarmup = 30;

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One scene in a fresh engine: the medians of the frames' work and of the whole frame.
bool runScene(hf::GlWindow& window, const std::string& scene, int quality, float dpScale,
              int frames, double& work, double& whole, hf::RenderCounts& counts,
              std::string& error) {
    hf::EngineConfig config;
    config.contentDir = HUSHFALL_CONTENT_DIR;
    config.headless = false;
    hf::AppEngine engine(std::move(config));
    hf::Renderer renderer;
    hf::ImGuiLayer widgets;
    if (!renderer.Init(HUSHFALL_CONTENT_DIR, error) ||
        !widgets.Init(HUSHFALL_CONTENT_DIR, dpScale, error) || !engine.LoadSceneNow(scene, &error))
        return false;
    if (quality >= 0) hf::RenderSettings::Of(engine).SetQualityLevel(quality);
    int width = 0, height = 0;
    window.DrawableSize(width, height);
    std::vector<double> works, wholes;
    for (int i = 0; i < kWarmup + frames; ++i) {
        const Clock::time_point start = Clock::now();
        engine.Frame(kFrame);
        glViewport(0, 0, width, height);
        renderer.Draw(engine, width, height);
        widgets.BeginFrame(width, height, kFrame);
        widgets.DrawWidgets(engine);
        widgets.EndFrame();
        const double w = msSince(start);
        window.Swap();
        if (i < kWarmup) continue;
        works.push_back(w);
        wholes.push_back(msSince(start));
    }
    counts = renderer.lastFrame();
    widgets.Shutdown();
    renderer.Shutdown();
    work = median(works);
    whole = median(wholes);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: hf_window_frames WIDTH HEIGHT DP_SCALE FRAMES SCENE...\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const float dpScale = static_cast<float>(std::atof(argv[3]));
    const int frames = std::atoi(argv[4]);
    if (width <= 0 || height <= 0 || dpScale <= 0 || frames <= 0) {
        std::fprintf(stderr, "hf_window_frames: bad size, scale or frame count\n");
        return 2;
    }
    // The window's pixels are the drawable's: no display scaling between them.
    std::unique_ptr<hf::test::XvfbDisplay> xvfb;
    if (!std::getenv("DISPLAY")) {
        xvfb = std::make_unique<hf::test::XvfbDisplay>(width, height);
        if (!xvfb->ok()) {
            std::fprintf(stderr, "hf_window_frames: %s\n", xvfb->reason().c_str());
            return 1;
        }
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string error;
    if (!hf::bench::UseShippedContent(HUSHFALL_CONTENT_DIR, error)) {
        std::fprintf(stderr, "hf_window_frames: %s\n", error.c_str());
        return 1;
    }

    hf::GlWindow window;
    if (!window.Open("Hushfall bench", width, height, error)) {
        std::fprintf(stderr, "hf_window_frames: %s\n", error.c_str());
        return 1;
    }
    std::string soundError;
    hf::InstallAudioOutput(hf::MakeOpenALOutput("", soundError));
    int drawW = 0, drawH = 0;
    window.DrawableSize(drawW, drawH);
    std::fprintf(stderr, "hf_window_frames: %s, %dx%d\n",
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)), drawW, drawH);
    int failed = 0;
    for (int i = 5; i < argc; ++i) {
        double work = 0, whole = 0;
        hf::RenderCounts counts;
        std::string scene = argv[i];
        int quality = -1;
        if (const auto at = scene.find('@'); at != std::string::npos) {
            quality = std::atoi(scene.c_str() + at + 1);
            scene.resize(at);
        }
        if (!runScene(window, scene, quality, dpScale, frames, work, whole, counts, error)) {
            std::fprintf(stderr, "hf_window_frames: %s: %s\n", argv[i], error.c_str());
            ++failed;
            continue;
        }
        std::printf("%s %.3f %.3f %d %lld\n", argv[i], work, whole, counts.drawCalls,
                    counts.triangles);
        std::fflush(stdout);
    }
    hf::InstallAudioOutput(nullptr);
    return failed ? 1 : 0;
}
