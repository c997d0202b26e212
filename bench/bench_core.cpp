// Frame, sequence and scene-load costs of the engine core.
#include <benchmark/benchmark.h>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

namespace {

// A component that does a little work each frame, like most of the game's.
class Ticker : public hf::Component {
    HF_COMPONENT(Ticker)
public:
    // The field name is the key that the scene-load benchmark writes in its JSON, so the two must
    // change together.
    static void Describe(hf::TypeBuilder<Ticker>& t) { t.Field("value", &Ticker::value); }
    void OnFrame() override { value += engine().time().deltaTime; }
    float value = 0;
};
HF_DEFINE_COMPONENT(Ticker, hf::Component)

class Waiter : public hf::Component {
    HF_COMPONENT(Waiter)
public:
    static void Describe(hf::TypeBuilder<Waiter>&) {}
    void OnStart() override { StartSequence("Loop", Loop()); }
    // Never finishes: each pass suspends at the await, and count rises only once the sequence is
    // resumed, so one resume costs one increment.
    hf::Sequence Loop() {
        for (;;) {
            co_await hf::NextFrame{};
            ++count;
        }
    }
    int count = 0;
};
HF_DEFINE_COMPONENT(Waiter, hf::Component)

void BM_FrameOf10000Components(benchmark::State& state) {
    hf::AppEngine engine({});
    auto& scene = engine.NewScene("Bench");
    for (int i = 0; i < 10000; ++i) scene.Spawn("T")->AddComponent<Ticker>();
    // An untimed frame first, so that whatever happens only on the components' first frame stays
    // out of the figure.
    engine.Frame(1.0f / 60);
    for (auto _ : state) engine.Frame(1.0f / 60);
    state.counters["components"] = 10000;
}
BENCHMARK(BM_FrameOf10000Components)->Unit(benchmark::kMicrosecond);

void BM_SequenceResume(benchmark::State& state) {
    hf::AppEngine engine({});
    auto& scene = engine.NewScene("Bench");
    const int n = 1000;
    for (int i = 0; i < n; ++i) scene.Spawn("W")->AddComponent<Waiter>();
    engine.Frame(1.0f / 60);
    // Calls the sequence scheduler alone, without the rest of a frame. The += both advances the
    // engine's frame number and passes the new value, so sequences waiting for the next frame fall
    // due on every pass; the time stands still.
    for (auto _ : state) engine.sequences().ResumeDue(engine.time().time, engine.time().frame += 1);
    // Each pass counts as 1,000 items, one per Waiter, so the rate reads as resumes per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequenceResume)->Unit(benchmark::kMicrosecond);

// A scene file of 1,000 objects, each with a component, a transform and a reference.
void BM_LoadSceneOf1000Objects(benchmark::State& state) {
    // The scene text names its component type as "Ticker", so the type is registered before any
    // load.
    hf::Registry::Get().Add<Ticker>();
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        objects.push_back({{"name", "O" + std::to_string(i)},
                           {"position", {i, 0, -i}},
                           {"rotation", {0, i % 360, 0}},
                           {"components", {{{"type", "Ticker"}, {"value", i}}}},
                           {"children", {{{"name", "Child"}}}}});
    // Turned into text once, outside the loop: the timing includes parsing the JSON but not
    // writing it.
    const std::string text = nlohmann::json{{"objects", objects}}.dump();
    hf::AppEngine engine({});
    for (auto _ : state) {
        std::string error;
        // The scene belongs to the loop body, so letting go of it at the end of each pass is timed
        // along with loading and entering.
        auto scene = hf::LoadSceneFromText(engine, "Bench", "bench.json", text, error);
        scene->EnterAll();
        benchmark::DoNotOptimize(scene.get());
    }
    // The 1,000 listed objects and the one child of each.
    state.counters["objects"] = 2000;
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
