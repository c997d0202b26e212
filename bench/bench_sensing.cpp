// A frame with 100 eyes looking for the player through a level of 1,000 static boxes.
#include <benchmark/benchmark.h>

#include "Scripts/AI/FieldOfView.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

namespace {

// Times whole engine frames in a scene where 100 FieldOfView components all target one player
// object among scattered box colliders. The layout comes from a Random started at 7, and one frame
// runs before the timed loop. Each timed iteration advances 1/60 s, so the figure covers all the
// work of a frame, not sensing alone.
void BM_FrameWith100EyesIn1000StaticBoxes(benchmark::State& state) {
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("Bench");
    hf::Random layout(7);
    for (int i = 0; i < 1000; ++i) {
        hf::GameObject* box = scene.CreateObject("Box");
        box->transform().localPosition = {layout.Range(-50.0f, 50.0f), 1,
                                          layout.Range(-50.0f, 50.0f)};
        box->AddComponent<hf::BoxCollider>()->size = {1, 2, 1};
        // Enter comes last, after the position and collider size are set.
        scene.Enter(*box);
    }
    hf::GameObject* player = scene.Spawn("Player");
    player->transform().localPosition = {0, 1, 0};
    int seen = 0;
    std::vector<FieldOfView*> eyes;
    for (int i = 0; i < 100; ++i) {
        hf::GameObject* o = scene.Spawn("Eye");
        const hf::Vec3 at{layout.Range(-15.0f, 15.0f), 1.6f, layout.Range(-15.0f, 15.0f)};
        o->transform().localPosition = at;
        o->transform().LookAt(player->transform().position());  // most are within cone and range
        auto* eye = o->AddComponent<FieldOfView>();
        eye->target = player;
        eye->range = 25;
        eye->angle = 90;
        eye->obstacleMask.bits = ~0u;
        eyes.push_back(eye);
    }
    engine.Frame(1.0f / 60);
    for (auto _ : state) engine.Frame(1.0f / 60);
    // Read once after the loop, so the counter reflects the last frame and does not grow with the
    // iterations.
    for (auto* e : eyes) seen += e->Seen;
    state.counters["eyes"] = 100;
    state.counters["seeing"] = seen;
}
BENCHMARK(BM_FrameWith100EyesIn1000StaticBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
