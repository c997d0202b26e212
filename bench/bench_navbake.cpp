// Baking navigation meshes: an 800 m square plain from nothing and from the cache, on every
// core and on one, and the shipped levels' meshes read back from the cache at load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavBake.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "register.h"

namespace {

namespace fs = std::filesystem;

// A cache folder of the benchmark's own, emptied on the way in and out.
struct BenchCache {
    fs::path dir = fs::temp_directory_path() / ("hf-bench-navbake-" + std::to_string(::getpid()));
    BenchCache() {
        fs::remove_all(dir);
        hf::NavWorld::cacheDir = dir.string();
    }
    ~BenchCache() { fs::remove_all(dir); }
};

hf::Scene& Plain(hf::Engine& engine, float side) {
    hf::Scene& scene = engine.NewScene("Plain");
    hf::GameObject* o = scene.Spawn("Ground");
    o->transform().localPosition = {0, -0.5f, 0};
    o->AddComponent<hf::BoxCollider>()->size = {side, 1, side};
    return scene;
}

// state.range(0): threads baking (0: one per core); state.range(1): a tile's side in cells.
void BM_NavBakePlain800Cold(benchmark::State& state) {
    BenchCache cache;
    hf::NavWorld::tiling.threads = static_cast<int>(state.range(0));
    hf::NavWorld::tiling.tileCells = static_cast<int>(state.range(1));
    hf::AppEngine engine({});
    hf::NavWorld& world = Plain(engine, 800).System<hf::NavWorld>();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(cache.dir);
        state.ResumeTiming();
        world.Rebuild();
        if (!world.hasMesh()) state.SkipWithError("no mesh");
    }
    state.counters["polys"] = world.polygonCount();
    hf::NavWorld::tiling = {};
}
BENCHMARK(BM_NavBakePlain800Cold)
    ->Args({0, 128})
    ->Args({1, 128})
    ->Args({1, 64})
    ->Args({1, 256})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NavLoadPlain800Cached(benchmark::State& state) {
    BenchCache cache;
    hf::AppEngine engine({});
    hf::NavWorld& world = Plain(engine, 800).System<hf::NavWorld>();
    world.Rebuild();
    for (auto _ : state) {
        world.Rebuild();
        if (!world.fromCache()) state.SkipWithError("not read from the cache");
    }
    state.counters["polys"] = world.polygonCount();
}
BENCHMARK(BM_NavLoadPlain800Cached)->Unit(benchmark::kMillisecond)->UseRealTime();

// The navigation part of loading a shipped level whose mesh is in the cache.
void BM_NavLoadShippedCached(benchmark::State& state) {
    static const char* const kLevels[] = {"Warehouse", "EnemyLevel", "TestLevel", "Cabin"};
    const char* level = kLevels[state.range(0)];
    state.SetLabel(level);
    BenchCache cache;
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    std::string error;
    if (!engine.LoadSceneNow(level, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A level without agents gets its navigation world (and its first bake) only here.
    hf::NavWorld& world = engine.scene()->System<hf::NavWorld>();
    world.Rebuild();
    for (auto _ : state) {
        world.Rebuild();
        // A level with nothing to walk on has no mesh to read back.
        if (world.hasMesh() && !world.fromCache()) state.SkipWithError("not read from the cache");
    }
    state.counters["polys"] = world.polygonCount();
}
BENCHMARK(BM_NavLoadShippedCached)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
