// The spawner: topping the population up one character a frame, giving up on a failed search,
// and the switch that turns spawning and the despawn distance off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WanderLevel.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/SceneLoader.h"

namespace {

using namespace hf;
using wander::Level;
using json = nlohmann::json;

class Spawner : public Level {
public:
    GameObject* player = nullptr;
    GameObject* wanderer = nullptr;  // the template

    // A template tagged "Enemy"; `agent` gives it a navigation agent.
    GameObject* Template(bool agent, bool despawns) {
        GameObject* t = scene.CreateTemplate("Wanderer");
        t->tag = "Enemy";
        t->transform().localRotation = EulerToQuat({0, 90, 0});
        if (agent) t->AddComponent<NavAgent>();
        if (despawns) t->AddComponent<DestroyDistance>();
        return t;
    }
    template <class S = SpawnEnemy>
    S* Spawn(int target) {
        GameObject* o = scene.CreateObject("Spawner");
        auto* s = o->AddComponent<S>();
        s->AverageEnemyNumber = target;
        s->enemyTemplates = {wanderer};
        s->player = player;
        scene.Enter(*o);
        return s;
    }
    // The copies the spawner made, in the order they were made.
    std::vector<GameObject*> Copies() const {
        std::vector<GameObject*> out;
        for (GameObject* o : scene.roots())
            if (o->name == "Wanderer" && !o->removed()) out.push_back(o);
        return out;
    }
};

TEST_F(Spawner, TopsUpOneAFrameCountingOnlyActiveEnemyObjects) {
    Floor();
    player = Player({3, 0, -2});
    wanderer = Template(true, false);
    // Seven that count, whoever made them; none of the others do.
    for (int i = 0; i < 7; ++i) Tagged("Resident", "Enemy", {float(i) - 3, 0, 8});
    for (int i = 0; i < 3; ++i) Tagged("Asleep", "Enemy")->SetActive(false);
    GameObject* hidden = Tagged("HiddenGroup", "Untagged");
    hidden->SetActive(false);
    scene.Spawn("UnderHidden", hidden)->tag = "Enemy";
    for (int i = 0; i < 4; ++i) Tagged("Bystander", "Untagged");
    Spawn(10);

    for (int frame = 1; frame <= 3; ++frame) {
        engine.Frame(wander::kFrame);
        EXPECT_EQ(Copies().size(), std::size_t(frame)) << "frame " << frame;
    }
    Frames(30);
    ASSERT_EQ(Copies().size(), 3u) << "ten active Enemy objects: no more";
    EXPECT_EQ(scene.CountWithTag("Enemy"), 10u);

    const Vec3 target = player->transform().position();
    for (GameObject* copy : Copies()) {
        EXPECT_EQ(copy->tag, "Enemy");
        auto* agent = copy->GetComponent<NavAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->destination, target) << "heads for the player";
        EXPECT_LE(glm::distance(copy->transform().position(), target), 2 * 40.0f);
    }
}

TEST_F(Spawner, CopiesAppearWithTheIdentityRotationAtTheFoundPoint) {
    Floor();
    player = Player();
    wanderer = Template(false, false);
    Spawn(1);
    engine.Frame(wander::kFrame);
    ASSERT_EQ(Copies().size(), 1u);
    const GameObject* copy = Copies()[0];
    EXPECT_EQ(copy->transform().rotation(), IdentityQuat()) << "not the template's turn";
    EXPECT_NEAR(copy->transform().position().y, 0, 0.3f) << "on the floor's mesh";
}

// Stand-in: the real mesh cannot be made to report a point exactly at the origin (its heights
// and edges are voxel-rounded), so the search result is held at a chosen point.
class FixedPointSpawner : public SpawnEnemy {
public:
    Vec3 point{0, 0, 0};
    int searches = 0;

protected:
    Vec3 FindRandomPointOnNavMesh(Vec3, float) override {
        ++searches;
        return point;
    }
};

TEST_F(Spawner, APointAtTheOriginCountsAsAFailedSearch) {
    struct Case {
        const char* what;
        Vec3 point;
        bool spawns;
    };
    const Case cases[] = {
        {"exactly the origin", {0, 0, 0}, false},
        {"a millionth from it (squared length below 1e-10)", {1e-6f, 0, 0}, false},
        {"a thousandth from it", {0, 0, 1e-3f}, true},
    };
    Floor();
    player = Player({5, 0, 5});
    wanderer = Template(false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (GameObject* o : Copies()) scene.RemoveNow(*o);
        auto* s = Spawn<FixedPointSpawner>(1);
        s->point = c.point;
        engine.Frame(wander::kFrame);
        EXPECT_EQ(s->searches, 1);
        ASSERT_EQ(Copies().size(), c.spawns ? 1u : 0u);
        if (c.spawns) {
            EXPECT_EQ(Copies()[0]->transform().position(), c.point);
        }
        scene.RemoveNow(s->gameObject());
    }
}

TEST_F(Spawner, ASearchOutOfReachOfTheMeshSpawnsNothingAndTriesAgainNextFrame) {
    Floor();
    player = Player({0, 0, 500});  // the floor is 460 units beyond the search
    wanderer = Template(false, false);
    Spawn(3);
    Frames(20);
    EXPECT_TRUE(Copies().empty());
    player->transform().localPosition = {0, 0, 0};
    engine.Frame(wander::kFrame);
    EXPECT_EQ(Copies().size(), 1u);
}

// The radius is the mesh query's search box around a point as far off: from a scene it keeps to
// ten kilometres, and a bigger one set by code still finds the floor in the first frame.
TEST_F(Spawner, ASpawnDistanceFarBeyondTheLevelStillSpawnsOnItsMesh) {
    struct Case {
        double value;
        const char* error;  // empty: taken
    };
    const Case cases[] = {
        {0, ""},
        {10000, ""},
        {10000.5, "value 10000.5 is out of range [0.0, 10000.0]"},
        {1e7, "value 10000000.0 is out of range [0.0, 10000.0]"},
        {3.4e38, "is out of range [0.0, 10000.0]"},
        {-1, "value -1.0 is out of range [0.0, 10000.0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const json scene = {
            {"objects",
             {{{"name", "Spawner"},
               {"components", {{{"type", "SpawnEnemy"}, {"spawnDistance", c.value}}}}}}}};
        std::string error;
        const bool loaded =
            LoadSceneFromText(engine, "S", "S.json", scene.dump(), error) != nullptr;
        EXPECT_EQ(loaded, std::string(c.error).empty()) << error;
        if (!loaded)
            EXPECT_EQ(error.rfind("S.json: object \"Spawner\", component SpawnEnemy, field "
                                  "\"spawnDistance\": ",
                                  0),
                      0u)
                << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    Floor();
    player = Player({3, 0, -2});
    wanderer = Template(false, false);
    for (const float distance : {1e7f, 3.4e38f}) {
        SCOPED_TRACE(distance);
        for (GameObject* o : Copies()) scene.RemoveNow(*o);
        SpawnEnemy* spawner = Spawn(1);
        spawner->spawnDistance = distance;
        engine.Frame(wander::kFrame);
        ASSERT_EQ(Copies().size(), 1u);
        const Vec3 at = Copies()[0]->transform().position();
        EXPECT_LE(std::abs(at.x), 20);
        EXPECT_LE(std::abs(at.z), 20);
        EXPECT_NEAR(at.y, 0, 0.3f) << "on the floor's mesh";
        scene.RemoveNow(spawner->gameObject());
    }
}

TEST_F(Spawner, SwitchedOffItDespawnsEverythingNotAtThePlayerAndStopsSwitchedOnItResumes) {
    Floor();
    player = Player({1, 0, 1});
    wanderer = Template(false, true);
    Ref<GameObject> beside = Tagged("Beside", "Untagged", {1, 0, 1});
    beside->AddComponent<DestroyDistance>();
    Ref<GameObject> near = Tagged("Near", "Untagged", {1.5f, 0, 1});
    near->AddComponent<DestroyDistance>();
    SpawnEnemy* spawner = Spawn(5);
    spawner->DespawnDistance = 80;
    Frames(10);
    ASSERT_EQ(Copies().size(), 5u);
    EXPECT_EQ(DestroyDistance::destroyDistance, 80);

    // The way scenes call it: the operation by name, with a bool.
    const OpInfo* canSpawn = SpawnEnemy::StaticType().FindOp("CanSpawn");
    ASSERT_NE(canSpawn, nullptr);
    canSpawn->invoke(*spawner, HookArg(false));
    EXPECT_EQ(DestroyDistance::destroyDistance, 0);
    engine.Frame(wander::kFrame);
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(near) << "half a unit away is too far at distance 0";
    EXPECT_TRUE(beside) << "exactly at the player";
    Frames(30);
    EXPECT_TRUE(Copies().empty()) << "spawning is off";

    canSpawn->invoke(*spawner, HookArg(true));
    EXPECT_EQ(DestroyDistance::destroyDistance, 80) << "the spawner's own distance, not 150";
    engine.Frame(wander::kFrame);
    EXPECT_EQ(Copies().size(), 1u);
}

}  // namespace
