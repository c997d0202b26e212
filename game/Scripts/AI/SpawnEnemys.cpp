// Spawning wandering characters near the player.
#include "Scripts/AI/SpawnEnemys.h"

#include "Scripts/AI/DestroyDistance.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"

using namespace hf;

HF_DEFINE_COMPONENT(SpawnEnemy, Component)

namespace {
// Ten kilometres: wider than any level, so every search still reaches the whole mesh.
constexpr double kMaxSpawnDistance = 10000;
}  // namespace

void SpawnEnemy::Describe(TypeBuilder<SpawnEnemy>& t) {
    t.HF_FIELD(IsEnable)
        .Doc("whether spawning is on")
        .HF_FIELD(AverageEnemyNumber)
        .Doc("spawns while fewer active objects carry the Enemy tag")
        .HF_FIELD(enemyTemplates)
        .Doc("the templates copied, drawn at random")
        .Needs("nothing is spawned")
        .HF_FIELD(player)
        .Doc("the player whom spawns surround")
        .Needs("nothing is spawned")
        .HF_FIELD(spawnDistance, {0, kMaxSpawnDistance})
        .Doc("how far from the player copies appear, metres")
        .HF_FIELD(DespawnDistance)
        .Doc("copies farther than this from the player go, metres")
        .HF_OP(CanSpawn)
        .Doc("turns spawning and despawning on or off");
}

void SpawnEnemy::OnStart() {
    DestroyDistance::destroyDistance = DespawnDistance;
    CanSpawn(true);
}

void SpawnEnemy::CanSpawn(bool IsOn) {
    DestroyDistance::destroyDistance = IsOn ? DespawnDistance : 0;
    IsEnable = IsOn;
}

void SpawnEnemy::OnFrame() {
    if (!IsEnable) return;
    const auto active = static_cast<long long>(scene().CountWithTag("Enemy"));
    if (active < AverageEnemyNumber) SpawnEnemys();
}

void SpawnEnemy::SpawnEnemys() {
    const GameObject* target = player.get();
    // A spawner without templates or without a player spawns nothing.
    if (enemyTemplates.empty() || !target) {
        if (!reportedMissing_ && !ReportedAtLoad(target ? "enemyTemplates" : "player"))
            Log::Content("SpawnEnemy on \"" + gameObject().path() + "\" has " +
                         (target ? "no enemyTemplates" : "no player") + ": nothing is spawned");
        reportedMissing_ = true;
        return;
    }
    const int index = engine().random().Range(0, static_cast<int>(enemyTemplates.size()));
    const Vec3 center = target->transform().position();
    const Vec3 point = FindRandomPointOnNavMesh(center, spawnDistance);
    // The origin stands for a failed search; a mesh point right there is given up as well.
    if (glm::dot(point, point) < 1e-10f) return;
    const GameObject* original = enemyTemplates[static_cast<std::size_t>(index)].get();
    if (!original) return;  // an emptied slot: another draw next frame
    const Quat identity = IdentityQuat();
    // At the root: a wanderer roams the level on its own.
    GameObject* copy = scene().Instantiate(*original, nullptr, &point, &identity);
    if (!copy) return;  // the scene refused: too many copies (the engine says so)
    if (auto* agent = copy->GetComponent<NavAgent>()) agent->SetDestination(center);
}

Vec3 SpawnEnemy::FindRandomPointOnNavMesh(Vec3 center, float radius) {
    Random& random = engine().random();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const Vec3 candidate = center + random.InsideUnitSphere() * radius;
        Vec3 found;
        if (Navigation::SamplePosition(scene(), candidate, radius, found)) return found;
    }
    return Vec3(0);
}

void SpawnEnemy::Check(CheckReport& report) const {
    for (const Ref<GameObject>& slot : enemyTemplates) {
        const GameObject* t = slot.get();
        if (!t) {
            report.Add(*this, "enemyTemplates", "an empty slot: its draws spawn nothing");
            continue;
        }
        if (!t->isTemplate())
            report.Add(*this, "enemyTemplates",
                       "\"" + t->path() +
                           "\" is an object of the level, not a template: copies take its state "
                           "of the moment, and it wanders itself");
        // Only objects tagged "Enemy" count: copies of anything else never fill the level up,
        // and the spawner copies once every frame for good.
        if (t->tag != "Enemy")
            report.Add(*this, "enemyTemplates",
                       "\"" + t->path() + "\" is tagged \"" + t->tag +
                           "\", not \"Enemy\": its copies are never counted and one is made "
                           "every frame");
        if (CopiesItself(*this, *t))
            report.Add(*this, "enemyTemplates",
                       "copies \"" + t->path() +
                           "\", which carries this spawner: every copy spawns copies of itself "
                           "until the scene refuses to copy more");
    }
}
