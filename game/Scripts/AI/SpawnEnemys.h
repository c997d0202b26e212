// Keeps the wandering characters' number up by copying templates onto the navigation mesh
// near the player, and owns the switch that turns spawning (and the despawn distance) on and
// off.
#pragma once

#include <vector>

#include "engine/core/Component.h"

class SpawnEnemy : public hf::Component {
    HF_COMPONENT(SpawnEnemy)
public:
    static void Describe(hf::TypeBuilder<SpawnEnemy>& t);

    bool IsEnable = true;
    int AverageEnemyNumber = 10;  // spawns while fewer active objects are tagged "Enemy"
    std::vector<hf::Ref<hf::GameObject>> enemyTemplates;
    hf::Ref<hf::GameObject> player;
    float spawnDistance = 40;
    float DespawnDistance = 150;

    // On: the shared despawn distance becomes DespawnDistance and spawning resumes. Off: the
    // despawn distance becomes 0, so every despawning object not exactly at the player goes.
    void CanSpawn(bool IsOn);

    void OnStart() override;
    void OnFrame() override;
    // Its templates: each a template, each tagged "Enemy" so that copies fill the level up.
    void Check(hf::CheckReport& report) const override;

protected:
    // A random mesh point within about 2 x radius of centre; the origin when none was found.
    // Virtual so a test can stand in for the mesh where it needs one exact point.
    virtual hf::Vec3 FindRandomPointOnNavMesh(hf::Vec3 center, float radius);

private:
    void SpawnEnemys();

    bool reportedMissing_ = false;
};
