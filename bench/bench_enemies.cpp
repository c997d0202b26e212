// A frame of a crowded level: patrolling enemies (brains, eyes, agents) and wandering characters
// (plain agents given new destinations on arrival) on a 100 x 100 m floor with static boxes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/PatrolPoint.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "app/Services.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "register.h"

namespace {

using hf::GameObject;
using hf::Vec3;

constexpr float kFrame = 1.0f / 60;

// state.range(0) characters: a quarter of them enemies, the rest wanderers; state.range(1)
// the wanderers' avoidance quality (0 none to 4 high; enemies keep the default, medium);
// state.range(2) the wanderers' neighbour range in decimetres (0: the default, 12 radii).
void BM_EnemiesAndWanderersFrame(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    const auto quality = static_cast<hf::AvoidanceQuality>(state.range(1));
    const float range = static_cast<float>(state.range(2)) / 10;
    const int enemies = characters / 4;
    const int wanderers = characters - enemies;

    hf::NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("Bench");
    auto box = [&](Vec3 center, Vec3 size) {
        GameObject* o = scene.Spawn("Box");
        o->transform().localPosition = center;
        o->AddComponent<hf::BoxCollider>()->size = size;
    };
    box({0, -0.5f, 0}, {100, 1, 100});
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> spot(-46, 46), side(1, 3), tall(0.5f, 3);
    for (int i = 0; i < 80; ++i) {
        const Vec3 size(side(gen), tall(gen), side(gen));
        box({spot(gen), size.y / 2, spot(gen)}, size);
    }
    hf::NavWorld& world = scene.System<hf::NavWorld>();
    world.Rebuild();
    auto onMesh = [&] {
        Vec3 found(0);
        world.RandomPointAround({0, 0, 0}, 48, found);
        return found;
    };

    // The player stands in a corner, out of most eyes' range: the enemies keep patrolling.
    GameObject* player = scene.CreateObject("Player");
    player->tag = "Player";
    player->layer = 3;
    player->transform().localPosition = {47, 1, 47};
    player->AddComponent<hf::CharacterCapsule>();
    GameObject* holder = scene.CreateObject("CameraHolder", player);
    holder->transform().localPosition = {0, 0.6f, 0};
    scene.CreateObject("Camera", holder)->AddComponent<hf::Camera>();
    player->AddComponent<PlayerController>()->Camera = holder;
    scene.Enter(*player);

    for (int i = 0; i < 40; ++i) {
        GameObject* o = scene.CreateObject("Point");
        o->tag = "P";
        o->transform().localPosition = onMesh();
        o->transform().localRotation = hf::EulerToQuat({0, 9.0f * i, 0});
        auto* p = o->AddComponent<PatrolPoint>();
        p->AnimationName = "Sniff";
        p->StopTime = 1 + static_cast<float>(i % 3);
        scene.Enter(*o);
    }
    for (int i = 0; i < enemies; ++i) {
        GameObject* o = scene.CreateObject("Enemy");
        o->tag = "Enemy";
        o->transform().localPosition = onMesh();
        o->AddComponent<hf::NavAgent>();
        auto* anim = o->AddComponent<hf::Animator>();
        for (const char* s : {"Idle", "Seen", "Chase", "Attack", "Sniff"})
            anim->states.push_back({s, 1, true});
        auto* ai = o->AddComponent<AIController>();
        ai->PatrolPointsTag = "P";
        ai->AttackRange = 1.5f;
        ai->SeenAnimationLenght = 0.5f;
        ai->AttackAnimationLenght = 1;
        GameObject* eye = scene.CreateObject("Eye", o);
        eye->transform().localPosition = {0, 1.6f, 0};
        eye->AddComponent<FieldOfView>();
        scene.Enter(*o);
    }
    std::vector<hf::NavAgent*> wandering;
    for (int i = 0; i < wanderers; ++i) {
        GameObject* o = scene.Spawn("Wanderer");
        o->transform().localPosition = onMesh();
        wandering.push_back(o->AddComponent<hf::NavAgent>());
        wandering.back()->avoidanceQuality = quality;
        wandering.back()->neighbourRange = range;
    }
    engine.Frame(kFrame);
    for (auto* a : wandering) a->SetDestination(onMesh());
    engine.RunFrames(60, kFrame);

    for (auto _ : state) {
        engine.Frame(kFrame);
        for (auto* a : wandering)
            if (!a->hasPath() && !a->pathPending()) a->SetDestination(onMesh());
    }
    int patrolling = 0;
    for (hf::Component* c : scene.components())
        if (auto* ai = dynamic_cast<AIController*>(c); ai && ai->states != AIStates::ChasingPlayer)
            ++patrolling;
    state.counters["enemies"] = enemies;
    state.counters["wanderers"] = wanderers;
    state.counters["notChasing"] = patrolling;
}
BENCHMARK(BM_EnemiesAndWanderersFrame)
    ->ArgNames({"characters", "quality", "range"})
    ->Args({25, 2, 0})
    ->Args({100, 2, 0})
    ->Args({400, 0, 0})
    ->Args({400, 1, 0})
    ->Args({400, 2, 0})
    ->Args({400, 3, 0})
    ->Args({400, 4, 0})
    ->Args({400, 1, 25})
    ->Unit(benchmark::kMicrosecond);

// The shipped enemy level with its guards copied and its wanderer template spawned until there
// are state.range(0) characters (a quarter guards): real brains, eyes, attacks and wanderers
// on the level's own navigation mesh, with the player standing among them.
void BM_ShippedEnemyLevelFrame(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    hf::NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 3});
    std::string error;
    if (!engine.LoadSceneNow("EnemyLevel", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    hf::Scene& scene = *engine.scene();
    GameObject* guard = scene.FindByPath("Guard1");
    GameObject* wanderer = scene.FindByPath("@Wanderer");
    hf::NavWorld& world = scene.System<hf::NavWorld>();
    int guards = 2, others = 0;
    while (guards + others < characters) {
        Vec3 at(0);
        world.RandomPointAround({0, 0, 0}, 28, at);
        const bool copyGuard = guards < characters / 4;
        // The scene copies only so many objects a frame: the rest wait for the next one.
        if (!scene.Instantiate(copyGuard ? *guard : *wanderer, &at)) {
            engine.Frame(kFrame);
            continue;
        }
        (copyGuard ? guards : others) += 1;
    }
    engine.RunFrames(60, kFrame);
    for (auto _ : state) engine.Frame(kFrame);
    state.counters["guards"] = guards;
    state.counters["wanderers"] = others;
}
BENCHMARK(BM_ShippedEnemyLevelFrame)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// Loading a shipped level whose navigation mesh is already in the cache: reading the scene,
// the mesh and setting up the crowd, as when the player walks through a door.
void BM_ShippedLevelLoad(benchmark::State& state) {
    static const char* const kLevels[] = {"EnemyLevel", "Warehouse", "Cabin", "TestLevel"};
    const char* level = kLevels[state.range(0)];
    state.SetLabel(level);
    hf::NavWorld::cacheDir = (std::filesystem::temp_directory_path() / "hf-bench-navmesh").string();
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 3});
    std::string error;
    // The first load fills the cache.
    if (!engine.LoadSceneNow(level, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) engine.LoadSceneNow(level);
    state.counters["fromCache"] = engine.scene()->System<hf::NavWorld>().fromCache();
}
BENCHMARK(BM_ShippedLevelLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
