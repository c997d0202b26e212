// A frame of the shipped warehouse with every component of the level at work: the player, the
// guard on its rounds, the music, the radio, the jukebox, the invokers, the carried key, the
// open tape menu with a tape on the deck, the stamina bar, and the coin balance that is shown and
// written to the store in every frame. The store is the real one, committing to a file in the
// background.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Scripts/Audio/CassetPlayer.h"
#include "Scripts/Bank/CoinManager.h"
#include "Scripts/Method Invokers/InvokerTimer.h"
#include "Scripts/Puzzles/Pickup.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavWorld.h"
#include "register.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class BenchDir {
public:
    BenchDir() {
        std::string name =
            (std::filesystem::temp_directory_path() / "hf-bench-level-XXXXXX").string();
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

// The warehouse loaded with everything switched on that the scene starts switched off, the key
// in the hand, the safe's time lock ticking and a tape on the deck, then run for a second.
bool LoadBusyWarehouse(hf::Engine& engine, benchmark::State& state) {
    hf::NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    std::string error;
    if (!engine.LoadSceneNow("Warehouse", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    hf::Scene& scene = *engine.scene();
    for (const char* path :
         {"TapeMenu", "Safe/CoinBag", "Storeroom/Lamp", "Vendor_Storeroom/Batteries"})
        scene.FindByPath(path)->SetActive(true);
    engine.Frame(kFrame);
    scene.FindByPath("RedKey")->GetComponent<Pickup>()->Pick();
    scene.FindByPath("SafeTimer")->GetComponent<InvokerTimer>()->StartTimer();
    scene.FindByPath("TapePlayer")->GetComponent<CassetPlayer>()->Play("song1");
    engine.RunFrames(60, kFrame);
    return true;
}

// state.range(0) = 0: the balance holds still, so its per-frame store write finds the value it
// already has (the usual frame). 1: the balance changes every frame, so every frame's write is a
// real change that the store's worker commits.
void BM_WarehouseFrame(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    game::RegisterAll(hf::Registry::Get());
    BenchDir dir;
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, dir.Store(), 1});
    if (!LoadBusyWarehouse(engine, state)) return;
    for (auto _ : state) {
        if (changing) ++CoinManager::Coinbalance;
        engine.Frame(kFrame);
    }
    state.counters["components"] = static_cast<double>(engine.scene()->components().size());
}
BENCHMARK(BM_WarehouseFrame)
    ->ArgName("coinsChanging")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The coin balance's own frame in that level: the text on the HUD and the write to the store,
// with the balance steady (0) or changing every frame (1).
void BM_WarehouseCoinBalanceFrame(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    game::RegisterAll(hf::Registry::Get());
    BenchDir dir;
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, dir.Store(), 1});
    if (!LoadBusyWarehouse(engine, state)) return;
    CoinManager* bank = engine.scene()->FindByPath("Bank")->GetComponent<CoinManager>();
    for (auto _ : state) {
        if (changing) ++CoinManager::Coinbalance;
        bank->OnFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarehouseCoinBalanceFrame)->ArgName("coinsChanging")->Arg(0)->Arg(1);

}  // namespace
