// Physics costs in a level of 1,000 static boxes: ray casts, and a frame with a physics step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

// A 40 x 25 grid of boxes of varied heights under one root, 2 m apart, on a floor.
void buildLevel(hf::Scene& scene) {
    hf::GameObject* level = scene.Spawn("Level");
    for (int i = 0; i < 1000; ++i) {
        hf::GameObject* o = scene.Spawn("Box", level);
        const float h = 0.5f + static_cast<float>((i * 7) % 5);
        o->transform().localPosition = {2.0f * (i % 40), h / 2, 2.0f * (i / 40)};
        o->AddComponent<hf::BoxCollider>()->size = {1, h, 1};
    }
}

void BM_100RaycastsIn1000StaticBoxes(benchmark::State& state) {
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("Bench");
    buildLevel(scene);
    engine.Frame(0.02f);
    hf::PhysicsWorld& world = scene.System<hf::PhysicsWorld>();
    int hits = 0;
    for (auto _ : state) {
        for (int r = 0; r < 100; ++r) {
            const float a = 0.7f * r;
            const hf::Vec3 from(1.0f + 0.77f * r, 1.6f, 1.0f + 0.47f * r);
            hf::RaycastHit hit;
            hits += world.Raycast(from, {std::cos(a), -0.05f, std::sin(a)}, 50, hit);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["hitRate"] = static_cast<double>(hits) / (state.iterations() * 100.0);
}
BENCHMARK(BM_100RaycastsIn1000StaticBoxes)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPhysicsStepIn1000StaticBoxes(benchmark::State& state) {
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("Bench");
    buildLevel(scene);
    engine.Frame(0.02f);
    for (auto _ : state) engine.Frame(0.02f);  // one fixed step each
    state.counters["colliders"] = scene.System<hf::PhysicsWorld>().colliderCount();
}
BENCHMARK(BM_FrameWithPhysicsStepIn1000StaticBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace
