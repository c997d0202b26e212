// The arena: enemies and wanderers with sight rays and path queries on a mesh made from the
// layout's polygons, among 400 static boxes. Each size runs once (120 warm-up and 600 measured
// frames); the reported time is the mean frame, and the counters hold the median, the split
// per frame and the work done. build/bench/hf_arena prints the same beside the peer's counters.
#include <benchmark/benchmark.h>

#include "ArenaReport.h"

namespace {

void BM_ArenaFrame(benchmark::State& state) {
    const arena::Size size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    for (auto _ : state) {
        arena::Arena a(size.enemies, size.wanderers);
        const arena::Result r = a.Run();
        if (r.skipped) {
            state.SkipWithError("skipped: over 3 minutes");
            return;
        }
        state.SetIterationTime(r.MeanMs() / 1e3);
        const double frames = static_cast<double>(r.frameMs.size());
        state.counters["median_ms"] = r.MedianMs();
        state.counters["logic_ms"] = r.split.logic * 1e3 / frames;
        state.counters["paths_ms"] = r.split.paths * 1e3 / frames;
        state.counters["rays_ms"] = r.split.rays * 1e3 / frames;
        state.counters["physics_ms"] = r.split.physics * 1e3 / frames;
        state.counters["us_per_character"] =
            r.MeanMs() * 1e3 / std::max(1, size.enemies + size.wanderers);
        for (const auto& e : arena::Counters::Entries())
            state.counters[e.name] = static_cast<double>(r.counts.*e.value);
    }
}
BENCHMARK(BM_ArenaFrame)
    ->Args({25, 75})
    ->Args({100, 300})
    ->Args({400, 1200})
    ->Args({1600, 4800})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
