// A small level for the wandering characters, the spawner and the despawn rules: an engine
// with its own navigation cache folder, a floor to bake, and a plain "Player" object.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/AI/JumpAnimation.h"
#include "Scripts/AI/NPCs/NPCs.h"
#include "Scripts/AI/SpawnEnemys.h"
#include "Scripts/AI/TimeDestroyer.h"
#include "Scripts/Audio/AiFoot.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace wander {

inline constexpr float kFrame = 1.0f / 60;

using NavCache = hf::test::NavCache;

inline void RegisterTypes() {
    hf::Registry& r = hf::Registry::Get();
    game::RegisterAll(r);
    r.Add<NPCs>();
    r.Add<JumpAnimation>();
    r.Add<AiFoot>();
    r.Add<SpawnEnemy>();
    r.Add<TimeDestroyer>();
}

class Level : public ::testing::Test {
public:
    NavCache cache;
    hf::AppEngine engine{hf::EngineConfig{}};
    hf::Scene& scene = engine.NewScene("Level");

    void SetUp() override { RegisterTypes(); }

    hf::GameObject* Box(hf::Vec3 center, hf::Vec3 size) {
        hf::GameObject* o = scene.CreateObject("Box");
        o->transform().localPosition = center;
        o->AddComponent<hf::BoxCollider>()->size = size;
        scene.Enter(*o);
        return o;
    }
    // A 40 x 40 floor whose top is at y = 0, baked into the navigation mesh.
    void Floor() {
        Box({0, -0.5f, 0}, {40, 1, 40});
        scene.System<hf::NavWorld>().Rebuild();
    }
    hf::GameObject* Player(hf::Vec3 at = {0, 0, 0}) {
        hf::GameObject* p = scene.Spawn("Player");
        p->tag = "Player";
        p->transform().localPosition = at;
        return p;
    }
    hf::GameObject* Tagged(const char* name, const char* tag, hf::Vec3 at = {0, 0, 0}) {
        hf::GameObject* o = scene.Spawn(name);
        o->tag = tag;
        o->transform().localPosition = at;
        return o;
    }
    void Frames(int n) { engine.RunFrames(n, kFrame); }
};

}  // namespace wander
