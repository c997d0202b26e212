// Cost of the settings store's frame-path calls, with the write-behind worker committing to a
// real file in the background.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"

namespace {

class BenchDir {
public:
    BenchDir() {
        std::string name =
            (std::filesystem::temp_directory_path() / "hf-bench-store-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        path_ = name;
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Store() const { return (path_ / "settings.db").string(); }

private:
    std::filesystem::path path_;
};

// A changing value on one key: every call is a real change that the worker must commit.
void BM_SetIntChanging(benchmark::State& state) {
    BenchDir dir;
    hf::SettingsStore store(dir.Store());
    store.SetInt("video.fov", 0);
    int value = 0;
    for (auto _ : state) store.SetInt("video.fov", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntChanging);

// The same value every frame: no change, so no observer call and no dirty entry.
void BM_SetIntUnchanged(benchmark::State& state) {
    BenchDir dir;
    hf::SettingsStore store(dir.Store());
    store.SetInt("video.fov", 90);
    for (auto _ : state) store.SetInt("video.fov", 90);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntUnchanged);

void BM_SetFloatChanging(benchmark::State& state) {
    BenchDir dir;
    hf::SettingsStore store(dir.Store());
    store.SetFloat("player.stamina", 0.0f);
    float value = 0.0f;
    for (auto _ : state) {
        value += 0.25f;
        if (value > 1000.0f) value = 0.0f;
        store.SetFloat("player.stamina", value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFloatChanging);

// Many keys changing in turn: after each commit the dirty map has to take them in again.
void BM_SetIntManyKeys(benchmark::State& state) {
    BenchDir dir;
    hf::SettingsStore store(dir.Store());
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) keys.push_back("stats.counter." + std::to_string(i));
    size_t next = 0;
    int value = 0;
    for (auto _ : state) {
        store.SetInt(keys[next], ++value);
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_SetIntManyKeys)->Arg(64);

// The same changing set without a file, for the cost of the worker's share.
void BM_SetIntMemoryOnly(benchmark::State& state) {
    hf::SettingsStore store("");
    int value = 0;
    for (auto _ : state) store.SetInt("video.fov", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntMemoryOnly);

void BM_GetInt(benchmark::State& state) {
    BenchDir dir;
    hf::SettingsStore store(dir.Store());
    store.SetInt("video.fov", 90);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("video.fov"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

}  // namespace
