// What a player waits for and what the window holds: the time from starting the game to its
// menu's first drawn frame, and the window's peak resident memory while it plays each shipped
// scene. Both run the real executable as a player's launcher would, in a window on a private
// Xvfb when there is no display, with sound on OpenAL Soft's null device.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "helpers/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;  // the child's peak resident set
};

// Runs the game with `args` and waits for it, timing it and reading its peak memory.
RunResult Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(HUSHFALL_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, HUSHFALL_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// A private display for one case when there is none, so the game's window can open; null
// when the machine has a display of its own. Skips the case when Xvfb does not start.
std::unique_ptr<hf::test::XvfbDisplay> PrivateDisplay(benchmark::State& state, bool& ok) {
    ok = true;
    if (std::getenv("DISPLAY")) return nullptr;
    auto xvfb = std::make_unique<hf::test::XvfbDisplay>(1280, 720);
    if (!xvfb->ok()) {
        state.SkipWithError(xvfb->reason().c_str());
        ok = false;
    }
    return xvfb;
}

// From the launch to the menu's first frame on screen: one frame, then the game exits (its
// shutdown, a few milliseconds, is counted too).
void BM_StartToMenuFirstFrame(benchmark::State& state) {
    bool ok = false;
    const auto xvfb = PrivateDisplay(state, ok);
    if (!ok) return;
    for (auto _ : state) {
        RunResult r = Run({"--scene", "Menu", "--frames", "1", "--fixed-dt", "--store", ""});
        if (!r.ok) {
            state.SkipWithError("the game did not start and exit cleanly");
            return;
        }
        state.SetIterationTime(r.seconds);
    }
}
BENCHMARK(BM_StartToMenuFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every scene the game ships, by its file in content/scenes.
std::vector<std::string> ShippedScenes() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(HUSHFALL_CONTENT_DIR) / "scenes"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The window's peak resident memory over ten seconds of each shipped scene at Normal quality.
void BM_WindowResidentMemory(benchmark::State& state) {
    bool ok = false;
    const auto xvfb = PrivateDisplay(state, ok);
    if (!ok) return;
    const std::vector<std::string> scenes = ShippedScenes();
    if (state.range(0) >= static_cast<long>(scenes.size())) {
        state.SkipWithError("no such scene");
        return;
    }
    const std::string& scene = scenes[state.range(0)];
    RunResult r;
    for (auto _ : state) {
        r = Run({"--scene", scene, "--frames", "600", "--fixed-dt", "--store", ""});
        if (!r.ok) {
            state.SkipWithError(("the game did not play " + scene + " cleanly").c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
    }
    state.counters["peak_MiB"] = r.peakKiB / 1024.0;
    state.SetLabel(scene);
}
BENCHMARK(BM_WindowResidentMemory)
    ->DenseRange(0, static_cast<int>(ShippedScenes().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
