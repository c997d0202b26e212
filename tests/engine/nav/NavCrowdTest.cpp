// The crowd over real Detour: sized to the scene and grown without a trace in the agents'
// motion, avoidance qualities, priorities and neighbour ranges in crowds that cross.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "helpers/NavCache.h"

namespace hf {
namespace {

constexpr float kDt = 1.0f / 60;

// One engine with a 20 x 20 m floor whose top is at y = 0.
struct Floor {
    AppEngine engine{EngineConfig{}};
    Scene* scene = &engine.NewScene("T");

    Floor() {
        GameObject* o = scene->Spawn("Floor");
        o->transform().localPosition = {0, -0.5f, 0};
        o->AddComponent<BoxCollider>()->size = {20, 1, 20};
    }
    NavAgent* Agent(Vec3 at) {
        GameObject* o = scene->Spawn("Agent");
        o->transform().localPosition = at;
        return o->AddComponent<NavAgent>();
    }
    NavWorld& World() { return scene->System<NavWorld>(); }
    NavWorld& Bake() {
        World().Rebuild();
        return World();
    }
};

Vec3 Pos(const NavAgent* a) {
    return a->transform().position();
}

bool Walking(const std::vector<NavAgent*>& agents) {
    return std::any_of(agents.begin(), agents.end(),
                       [](NavAgent* a) { return a->hasPath() || a->pathPending(); });
}

class NavCrowd : public ::testing::Test {
public:
    test::NavCache cache;
};

// Four agents that cross in the middle of the floor, each to the opposite corner of a square,
// round a pillar in the middle (so walls are near and the crowd keeps them in mind).
std::vector<NavAgent*> Crossers(Floor& f) {
    GameObject* pillar = f.scene->Spawn("Pillar");
    pillar->transform().localPosition = {0, 1, 0};
    pillar->AddComponent<BoxCollider>()->size = {1.5f, 2, 1.5f};
    std::vector<NavAgent*> out;
    const Vec3 corners[] = {{-3, 0, -3}, {3, 0, 3}, {-3, 0, 3}, {3, 0, -3}};
    for (Vec3 c : corners) out.push_back(f.Agent(c));
    return out;
}

// The crossers' positions and velocities frame by frame; with `grow`, copies arrive in a far
// row along the far edge mid-crossing, out of the crossers' sight, until the crowd has grown
// twice.
struct Track {
    std::vector<Vec3> positions, velocities;
    int capacityBefore = 0, capacityAfter = 0;
    bool arrived = false;
};

Track CrossAndTrack(bool grow) {
    Floor f;
    std::vector<NavAgent*> crossers = Crossers(f);
    Track t;
    t.capacityBefore = f.Bake().crowdCapacity();
    for (NavAgent* a : crossers) EXPECT_TRUE(a->SetDestination(-Pos(a)));
    for (int frame = 0; frame < 8 * 60 && Walking(crossers); ++frame) {
        if (grow && frame == 40)
            for (int i = 0; i < 2 * t.capacityBefore; ++i)
                f.Agent({-9.2f + 0.8f * static_cast<float>(i), 0, 9.2f});
        f.engine.Frame(kDt);
        for (NavAgent* a : crossers) {
            t.positions.push_back(Pos(a));
            t.velocities.push_back(a->velocity());
        }
    }
    t.capacityAfter = f.World().crowdCapacity();
    t.arrived = !Walking(crossers);
    return t;
}

TEST_F(NavCrowd, GrowingTheCrowdLeavesEveryAgentsMotionAsItWas) {
    const Track calm = CrossAndTrack(false);
    const Track grown = CrossAndTrack(true);
    EXPECT_EQ(grown.capacityBefore, 4 + 8) << "the scene's agents and room for eight more";
    EXPECT_EQ(grown.capacityAfter, 4 * grown.capacityBefore);
    EXPECT_EQ(calm.capacityAfter, calm.capacityBefore);
    EXPECT_TRUE(calm.arrived);
    EXPECT_GT(calm.positions.size(), 4u * 80) << "still crossing when the crowd grew";
    for (std::size_t i = 0; i < std::min(calm.positions.size(), grown.positions.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i / 4 << ", crosser " << i % 4);
        ASSERT_EQ(calm.positions[i], grown.positions[i]);
        ASSERT_EQ(calm.velocities[i], grown.velocities[i]);
    }
    EXPECT_EQ(calm.positions.size(), grown.positions.size()) << "arrived in the same frame";
}

// Two files of six agents, 2.5 m apart within a file, that walk through each other: each
// agent meets one of the other file 0.3 m off its line.
struct Crossing {
    float closest = 1e9f;  // the least distance between two agents' centres, metres
    int touching = 0;      // pair-frames with two agents in contact (centres within 0.81 m)
    bool arrived = false;  // every agent within five seconds
    // The farthest each file strayed sideways from its line, metres.
    float strayLeft = 0, strayRight = 0;
};

struct Avoidance {
    AvoidanceQuality quality = AvoidanceQuality::Medium;
    float range = 0;
    int priority = 50;
};

Crossing CrossFiles(Avoidance left, Avoidance right) {
    Floor f;
    std::vector<NavAgent*> agents;
    std::vector<float> lines;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 6; ++i) {
            const Avoidance& how = side == 0 ? left : right;
            const float z = -6.25f + 2.5f * static_cast<float>(i) + 0.3f * static_cast<float>(side);
            NavAgent* a = f.Agent({side == 0 ? -6.0f : 6.0f, 0, z});
            a->avoidanceQuality = how.quality;
            a->neighbourRange = how.range;
            a->avoidancePriority = how.priority;
            agents.push_back(a);
            lines.push_back(z);
        }
    f.Bake();
    for (NavAgent* a : agents) EXPECT_TRUE(a->SetDestination({-Pos(a).x, 0, Pos(a).z}));
    Crossing out;
    int frame = 0;
    for (; frame < 5 * 60 && Walking(agents); ++frame) {
        f.engine.Frame(kDt);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            float& stray = i < 6 ? out.strayLeft : out.strayRight;
            stray = std::max(stray, std::abs(Pos(agents[i]).z - lines[i]));
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                const float d = HorizontalDistance(Pos(agents[i]), Pos(agents[j]));
                out.closest = std::min(out.closest, d);
                out.touching += d < 0.81f;
            }
        }
    }
    out.arrived = !Walking(agents);
    return out;
}

// The avoidance the shipped wanderers walk with, as the enemy level's template sets it.
Avoidance ShippedWanderer() {
    std::ifstream in(std::string(HUSHFALL_CONTENT_DIR) + "/examples/EnemyLevel.json");
    const nlohmann::json level = nlohmann::json::parse(in);
    Avoidance out;
    for (const auto& t : level.at("templates"))
        if (t.at("name") == "Wanderer")
            for (const auto& c : t.at("components"))
                if (c.at("type") == "NavAgent") {
                    for (auto& [value, name] : EnumNames<AvoidanceQuality>::names())
                        if (c.value("avoidanceQuality", "medium") == name) out.quality = value;
                    out.range = c.value("neighbourRange", 0.0f);
                }
    return out;
}

struct CrossingCase {
    const char* what;
    Avoidance left, right;
    std::function<void(const Crossing&)> expect;
};

TEST_F(NavCrowd, CrossingFilesSteerClearAndTheLessImportantGivesWay) {
    const Avoidance none{AvoidanceQuality::None, 2.5f, 50};
    const Avoidance important{AvoidanceQuality::Medium, 0, 10};
    const Avoidance unimportant{AvoidanceQuality::Medium, 0, 90};
    const CrossingCase cases[] = {
        {"without avoidance they bump into each other", none, none,
         [](const Crossing& c) { EXPECT_GT(c.touching, 20); }},
        {"the shipped wanderers keep apart", ShippedWanderer(), ShippedWanderer(),
         [](const Crossing& c) {
             EXPECT_EQ(c.touching, 0);
             EXPECT_GT(c.closest, 0.81f);
         }},
        {"a short neighbour range still keeps apart, and lets them all arrive",
         Avoidance{AvoidanceQuality::Low, 2.5f, 50}, Avoidance{AvoidanceQuality::Low, 2.5f, 50},
         [](const Crossing& c) {
             EXPECT_EQ(c.touching, 0);
             EXPECT_TRUE(c.arrived);
         }},
        {"the defaults keep apart", Avoidance{}, Avoidance{},
         [](const Crossing& c) {
             EXPECT_EQ(c.touching, 0);
             EXPECT_NEAR(c.strayLeft, c.strayRight, 0.05f) << "even priorities give way alike";
         }},
        {"the less important file gives way", important, unimportant,
         [](const Crossing& c) { EXPECT_GT(c.strayRight, 2 * c.strayLeft); }},
        {"and the other way round", unimportant, important,
         [](const Crossing& c) { EXPECT_GT(c.strayLeft, 2 * c.strayRight); }},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Crossing result = CrossFiles(c.left, c.right);
        c.expect(result);
    }
}

TEST_F(NavCrowd, TheCrowdIsSizedToTheSceneAndReusesFreedPlaces) {
    Floor f;
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 20; ++i)
        agents.push_back(
            f.Agent({-9 + static_cast<float>(i % 10), 0, -8 + static_cast<float>(i / 10)}));
    NavWorld& w = f.Bake();
    EXPECT_EQ(w.crowdCapacity(), 30) << "twenty agents and half as many to spare";
    for (int i = 0; i < 10; ++i) agents.push_back(f.Agent({-9 + static_cast<float>(i), 0, -4}));
    EXPECT_EQ(w.crowdCapacity(), 30) << "full, not grown";
    for (int i = 0; i < 5; ++i)
        f.scene->RemoveNow(agents[static_cast<std::size_t>(i)]->gameObject());
    for (int i = 0; i < 4; ++i)
        agents[static_cast<std::size_t>(20 + i)]->gameObject().SetActive(false);
    for (int i = 0; i < 9; ++i) f.Agent({-9 + static_cast<float>(i), 0, 0});
    EXPECT_EQ(w.crowdCapacity(), 30) << "took the places of the removed and the switched off";
    NavAgent* more = f.Agent({0, 0, 4});
    EXPECT_EQ(w.crowdCapacity(), 60);
    EXPECT_TRUE(more->isOnNavMesh());
    for (int i = 0; i < 4; ++i)
        agents[static_cast<std::size_t>(20 + i)]->gameObject().SetActive(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(agents[static_cast<std::size_t>(20 + i)]->isOnNavMesh());
}

// A standing agent steps out of the way of one that walks into it: a walker that neither avoids
// nor keeps clear of others (no avoidance, a neighbour range of a centimetre) heads for the far
// side straight through a stander 0.1 m off its line. The stander looks
// for neighbours only as far as one can reach it in a step, which must still find the walker,
// slow or fast, narrow or wide.
TEST_F(NavCrowd, AStandingAgentStepsAsideForAWalkerThatComesAtIt) {
    struct Case {
        const char* what;
        float speed, radius;
    };
    const Case cases[] = {
        {"a wanderer's walk", 2.5f, 0.4f},
        {"a guard's chase", 10, 0.4f},
        {"a wide walker", 3.5f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Floor f;
        NavAgent* stander = f.Agent({0, 0, 0.1f});
        NavAgent* walker = f.Agent({-8, 0, 0});
        walker->avoidanceQuality = AvoidanceQuality::None;
        walker->neighbourRange = 0.01f;
        walker->speed = c.speed;
        walker->acceleration = 100;
        walker->radius = c.radius;
        f.Bake();
        f.engine.Frame(kDt);
        ASSERT_TRUE(walker->SetDestination({8, 0, 0}));
        const float touching = stander->radius + walker->radius;
        float closest = 1e9f;
        for (int frame = 0; frame < 8 * 60 && Walking({walker}); ++frame) {
            f.engine.Frame(kDt);
            closest = std::min(closest, HorizontalDistance(Pos(stander), Pos(walker)));
        }
        EXPECT_FALSE(Walking({walker})) << "the walker got past";
        EXPECT_GT(closest, touching - 0.1f) << "the stander made way instead of being walked into";
    }
}

}  // namespace
}  // namespace hf
