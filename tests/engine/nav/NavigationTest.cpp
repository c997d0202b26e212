// Navigation over real Recast and Detour: baking, the cache, agents walking, holding still and
// crossing links, and scenes with nothing to walk on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavLink.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/NavCache.h"

namespace hf {
namespace {

constexpr float kDt = 1.0f / 60;

// Shared ground for the tests below. The helpers build into whatever scene `scene` points at, so
// the usual order is colliders, then Bake, then frames; agents may be spawned before or after the
// bake. Members are built from top to bottom and destroyed in reverse, so the cache exists before
// the engine and outlives it.
class Navigation : public ::testing::Test {
public:
    test::NavCache cache;
    std::filesystem::path& dir = cache.dir;
    AppEngine engine{EngineConfig{}};
    // A test that makes another scene has to assign it here, or Floor, Box, Agent and Bake would
    // go on working on the first one.
    Scene* scene = &engine.NewScene("T");

    // Count reads the trace back, which needs its lines kept in memory from the start.
    void SetUp() override { engine.trace().KeepInMemory(true); }
    // The sinks the tests install hold references to their local variables. Dropping the sink here
    // keeps a line logged while the engine is torn down from reaching variables that are gone.
    void TearDown() override { Log::SetSink({}); }

    // Takes the centre and the full size in metres, so a box's top is at center.y + size.y / 2.
    // The collider is returned so that a caller can make it a trigger, disable it or tilt its
    // object.
    BoxCollider* Box(Vec3 center, Vec3 size) {
        GameObject* o = scene->Spawn("Box");
        o->transform().localPosition = center;
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        return b;
    }
    // A 20 x 20 m floor whose top is at y = 0.
    BoxCollider* Floor() { return Box({0, -0.5f, 0}, {20, 1, 20}); }
    // The position is set before the component is added, so the agent starts at `at` and not at
    // the origin.
    NavAgent* Agent(Vec3 at) {
        GameObject* o = scene->Spawn("Agent");
        o->transform().localPosition = at;
        return o->AddComponent<NavAgent>();
    }
    NavWorld& Bake() {
        NavWorld& w = scene->System<NavWorld>();
        w.Rebuild();
        return w;
    }
    // Counts over the whole trace of the test, not just the current scene: after five scenes
    // without a mesh, "navmesh_missing" counts 5.
    int Count(std::string_view event) {
        int n = 0;
        for (auto& l : engine.trace().lines()) n += l["event"] == event;
        return n;
    }
    // A floor with its top at 0, a platform from x = 4 to 8 whose top is at 0.65 (between two
    // steps of the bake's 0.1 m grid), and a 10 degree ramp from the floor up to its edge.
    void FloorRampAndPlatform() {
        Floor();
        // Centre height 0.325 plus half of 0.65 puts the top at 0.65; x runs from 6 - 2 to 6 + 2.
        Box({6, 0.325f, 0}, {4, 0.65f, 4});
        const float tilt = glm::radians(10.0f), length = 5, thick = 0.2f;
        // `along` points up the slope and `up` out of the ramp's top face. From the shared edge at
        // (4, 0.65) the box's centre lies half a length back and half a thickness down. The top
        // face's lower end is then at y = 0.65 - 5 sin 10° = -0.22, and the ramp comes out of the
        // floor near x = 4 - 0.65 / tan 10° = 0.31.
        const Vec3 along(std::cos(tilt), std::sin(tilt), 0), up(-std::sin(tilt), std::cos(tilt), 0);
        // The ramp's upper top edge meets the platform's top edge; its foot is under the floor.
        Box(Vec3(4, 0.65f, 0) - along * (length / 2) - up * (thick / 2), {length, thick, 3})
            ->transform()
            .localRotation = EulerToQuat({0, 0, 10});
    }
    // The top of whatever collider lies under `p`, as the physics engine finds it.
    float GroundUnder(Vec3 p) {
        PhysicsWorld& physics = scene->System<PhysicsWorld>();
        // Tests move objects by writing their transforms and may ask for the ground before a frame
        // has run, so the physics side is brought up to date first.
        physics.SyncTransforms();
        RaycastHit hit;
        // The ray starts 2 m above `p` and ends 8 m below it. ASSERT cannot be used in a function
        // that returns a value, so a miss is recorded as a failure and the function still returns.
        EXPECT_TRUE(physics.Raycast({p.x, p.y + 2, p.z}, {0, -1, 0}, 10, hit)) << "no ground";
        return hit.point.y;
    }
    // Runs frames until the agent has arrived or `seconds` have passed.
    void RunUntilArrived(NavAgent& a, float seconds) {
        // A path still pending counts as under way; otherwise the loop could end before the first
        // path is found. Running out of time is not reported, so callers check the position
        // themselves. Eight seconds is about 480 frames.
        for (int i = 0; i < static_cast<int>(seconds / kDt) && (a.hasPath() || a.pathPending());
             ++i)
            engine.Frame(kDt);
    }
};

Vec3 Pos(NavAgent* a) {
    return a->transform().position();
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
struct TilingCase {
    const char* name;
    NavTiling tiling;
};

// The tests below run on one tile fitted to the level and on tiles of 32 cells (6.4 m), whose
// borders at x and z = 0 and 6.4 cut through their floors, ramps, platforms and links.
void PrintTo(const TilingCase& c, std::ostream* os) {
    *os << c.name;
}

const TilingCase kTilings[] = {{"OneTile", {}}, {"SmallTiles", {32, 0, 0}}};

class NavigationTiles : public Navigation, public ::testing::WithParamInterface<TilingCase> {
public:
    // The tiling is shared by all NavWorlds, so it is set in the constructor, ahead of the test
    // body and its Bake.
    NavigationTiles() { NavWorld::tiling = GetParam().tiling; }
};

// With the empty prefix the tests are called, for example, NavigationTiles.<test>/SmallTiles.
INSTANTIATE_TEST_SUITE_P(, NavigationTiles, ::testing::ValuesIn(kTilings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(NavigationTiles, AgentWalksToItsDestinationTurningTowardItsMotion) {
    Floor();
    // Spawned before the bake and 1 m above the floor, so the height check below shows that baking
    // puts agents already in the scene onto the mesh.
    NavAgent* a = Agent({-6, 1, 0});
    Bake();
    EXPECT_NEAR(Pos(a).y, 0, 0.15) << "placed on the mesh below its object";
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));

    // 15 frames are a quarter of a second. At 120 degrees a second the agent can have turned 30
    // degrees at most, well short of the 90 it needs to face +x, so the turn is caught half way.
    engine.RunFrames(15, kDt);
    const float yaw = a->transform().eulerAngles().y;
    EXPECT_GT(yaw, 1);
    EXPECT_LE(yaw, 120 * 0.25f + 1) << "turned no faster than angularSpeed";

    // 12 m at the 3.5 m/s an agent has unless told otherwise takes about 3.4 s; the 8 s leave
    // ample room for starting and stopping.
    RunUntilArrived(*a, 8);
    EXPECT_FALSE(a->hasPath());
    EXPECT_LT(HorizontalDistance(Pos(a), {6, 0, 0}), 0.1f);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 3) << "faces +x, where it walked";
}

TEST_F(Navigation, SpeedChangeTakesEffectAtOnce) {
    Floor();
    // The way is 16 m long and the test lasts 1.5 s, in which the agent covers some 5 m at most.
    // Both speeds are therefore read in mid-walk, not while it slows down to arrive.
    NavAgent* a = Agent({-8, 0, 0});
    Bake();
    a->SetDestination({8, 0, 0});
    engine.RunFrames(60, kDt);
    // The test has set no speed yet, so this is the agent's default.
    EXPECT_NEAR(glm::length(a->velocity()), 3.5f, 0.2f);
    a->speed = 1;
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(glm::length(a->velocity()), 1, 0.05f);
}

// One way of holding an agent and its undoing. Both get the engine as well as the agent because
// the time scale belongs to the engine, while the other cases act on the agent or its object.
struct HoldCase {
    const char* what;
    std::function<void(Engine&, NavAgent&)> hold, release;
    bool stillVelocity;  // frozen time keeps the velocity it had
};

TEST_F(Navigation, AgentHoldsItsPlaceWhileStoppedFrozenDisabledOrInactiveThenCarriesOn) {
    const HoldCase cases[] = {
        {"isStopped", [](Engine&, NavAgent& a) { a.isStopped = true; },
         [](Engine&, NavAgent& a) { a.isStopped = false; }, true},
        {"time scale 0", [](Engine& e, NavAgent&) { e.SetTimeScale(0); },
         [](Engine& e, NavAgent&) { e.SetTimeScale(1); }, false},
        {"disabled", [](Engine&, NavAgent& a) { a.SetEnabled(false); },
         [](Engine&, NavAgent& a) { a.SetEnabled(true); }, true},
        {"inactive", [](Engine&, NavAgent& a) { a.gameObject().SetActive(false); },
         [](Engine&, NavAgent& a) { a.gameObject().SetActive(true); }, true},
    };
    Floor();
    Bake();
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        NavAgent* a = Agent({-6, 0, 0});
        a->SetDestination({6, 0, 0});
        engine.RunFrames(30, kDt);
        c.hold(engine, *a);
        // One frame passes before the place is noted, so the hold has taken effect by the time the
        // agent is measured.
        engine.Frame(kDt);
        const Vec3 held = Pos(a);
        EXPECT_GT(held.x, -5.5f) << "was walking before being held";
        engine.RunFrames(60, kDt);
        EXPECT_LT(glm::distance(Pos(a), held), 1e-4f);
        if (c.stillVelocity) {
            EXPECT_EQ(a->velocity(), Vec3(0));
        }
        c.release(engine, *a);
        // No new destination is set after the release, so arriving shows that the old one survived
        // the hold, even a disabled component or an inactive object.
        RunUntilArrived(*a, 8);
        EXPECT_LT(HorizontalDistance(Pos(a), {6, 0, 0}), 0.1f) << "kept its destination";
        // The next agent walks to the same spot, and this one would be standing on it.
        scene->RemoveNow(a->gameObject());
    }
}

// How far off the ground an agent's feet may be: a tenth of the bake's cell height.
constexpr float kOnGround = 0.01f;

struct GroundCase {
    const char* what;
    Vec3 spot;  // on the ground
};

TEST_P(NavigationTiles, AgentsAndFoundPointsStandOnTheGroundNotACellAboveIt) {
    FloorRampAndPlatform();
    Bake();
    const GroundCase cases[] = {
        {"floor", {-3, 0, 2}},
        {"platform", {6.5f, 0.65f, 1}},
        {"ramp", {2, 0.65f - 2 * std::tan(glm::radians(10.0f)), 0}},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the level itself first, so that a mistake in the ramp's geometry is not taken for
        // a fault of the mesh. The ramp's spot, 2 m before its top edge, is at 0.65 - 2 tan 10° =
        // 0.297.
        ASSERT_NEAR(GroundUnder(c.spot), c.spot.y, 1e-4f) << "the level is built as described";
        // Spawned after the bake this time, and 0.3 m up: the agent is placed as it is added,
        // without a frame in between.
        NavAgent* a = Agent(c.spot + Vec3(0, 0.3f, 0));
        EXPECT_LT(HorizontalDistance(Pos(a), c.spot), 0.05f);
        // Compared with the ground under where the agent really is, not with the spot. On the ramp
        // the 5 cm allowed sideways would alone change the height by 0.9 cm, nearly the whole
        // tolerance.
        EXPECT_NEAR(Pos(a).y, GroundUnder(Pos(a)), kOnGround) << "placed";
        Vec3 found;
        ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene(c.spot + Vec3(0, 0.3f, 0), 1, found));
        EXPECT_NEAR(found.y, GroundUnder(found), kOnGround) << "sampled";
        scene->RemoveNow(a->gameObject());
    }
    for (int i = 0; i < 20; ++i) {
        Vec3 found;
        ASSERT_TRUE(scene->System<NavWorld>().RandomPointAround({2, 0.3f, 0}, 4, found));
        EXPECT_NEAR(found.y, GroundUnder(found), kOnGround) << "random point " << i;
    }

    // Up the ramp onto the platform, on the ground every frame of the way.
    NavAgent* a = Agent({-6, 0, 0});
    ASSERT_TRUE(a->SetDestination({6.5f, 0.65f, 0}));
    float worst = 0, worstX = 0;
    // The same loop as RunUntilArrived, written out because the height has to be measured after
    // each frame.
    for (int i = 0; i < 8 * 60 && (a->hasPath() || a->pathPending()); ++i) {
        engine.Frame(kDt);
        const float off = std::abs(Pos(a).y - GroundUnder(Pos(a)));
        // Keeps the largest gap and where it occurred, so a failure gives one line naming the
        // place and not one for each frame.
        if (off > worst) std::tie(worst, worstX) = std::tuple(off, Pos(a).x);
    }
    EXPECT_LT(worst, kOnGround) << "worst at x = " << worstX;
    EXPECT_LT(HorizontalDistance(Pos(a), {6.5f, 0.65f, 0}), 0.1f);
    EXPECT_NEAR(Pos(a).y, 0.65f, kOnGround);
}

TEST_F(Navigation, AnAgentThatLeavesGivesItsCrowdPlaceToTheNext) {
    Floor();
    Bake();
    std::vector<std::string> errors;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "error") errors.emplace_back(line);
    });
    std::vector<NavAgent*> crowd;
    // Rows of 30 agents, 0.6 m apart in x and 0.5 m in z, starting at (-9, -9). Agent 31, for
    // example, stands at x = -8.4, z = -8.5, and a row ends at x = 8.4, still on the mesh.
    for (int i = 0; i < NavWorld::kMaxAgents; ++i)
        crowd.push_back(Agent(
            {-9 + static_cast<float>(i % 30) * 0.6f, 0, -9 + static_cast<float>(i / 30) * 0.5f}));
    ASSERT_TRUE(errors.empty());
    // This agent gets a path before its neighbour is removed, so the check further down can tell
    // whether freeing one place disturbs another.
    ASSERT_TRUE(crowd[1]->SetDestination({0, 0, 9}));

    NavAgent* late = Agent({0, 0, 9});
    EXPECT_FALSE(late->isOnNavMesh());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the crowd is full"), std::string::npos) << errors[0];

    scene->RemoveNow(crowd[0]->gameObject());
    engine.Frame(kDt);
    EXPECT_TRUE(crowd[1]->hasPath()) << "the others keep their own state";
    // Switching the object off and on makes the agent try to join the crowd again, now that there
    // is room.
    late->gameObject().SetActive(false);
    late->gameObject().SetActive(true);
    EXPECT_TRUE(late->isOnNavMesh()) << "took the place the removed agent left";
    // Still the one error from the first attempt: joining the second time logged nothing.
    EXPECT_EQ(errors.size(), 1u);
}

struct SampleCase {
    Vec3 around;
    float radius;
    bool found;
};

TEST_P(NavigationTiles, SamplePositionFindsTheMeshWithinTheRadiusIn3D) {
    Floor();
    Bake();
    // The mesh ends about 9.6 m from the centre: the floor less the agent radius.
    const SampleCase cases[] = {
        {{0, 0.5f, 0}, 1, true},
        {{0, 3, 0}, 1, false},
        {{0, 3, 0}, 3.5f, true},
        {{13, 0, 0}, 2, false},
        {{10.8f, 0.3f, 0}, 1.5f, true},
        {{10.8f, 1.3f, 0}, 1.5f, false},   // inside the search box, beyond the radius
        {{6.4f, 0.3f, 6.4f}, 0.5f, true},  // where four small tiles meet
        {{0, 0.3f, 3}, 0.5f, true},        // on the border of two
    };
    // The radius is a true distance, not a box. From (10.8, 0.3) the edge at 9.6 is 1.24 m away,
    // inside 1.5. From (10.8, 1.3) the offsets are 1.2 and 1.3, each below 1.5, yet together they
    // make 1.77 and nothing may be found.
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.around.x << "," << c.around.y << " r " << c.radius);
        // Starts far off the mesh, so a query that returned true without filling in the point
        // would fail the checks below.
        Vec3 found(99);
        EXPECT_EQ(NavWorld::SamplePositionInCurrentScene(c.around, c.radius, found), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(found.y, 0, 0.15);
        EXPECT_LE(glm::distance(found, c.around), c.radius);
    }
}

TEST_P(NavigationTiles, AHugeSearchRadiusFindsWhatAFittingOneFinds) {
    Floor();
    Bake();
    // The search box is cut down to the mesh before Detour walks its tiles; the answer is the
    // same point a box that just fits finds.
    for (const Vec3 around : {Vec3(0, 0.5f, 0), Vec3(40, 0, 5), Vec3(-3, 200, 2)}) {
        SCOPED_TRACE(testing::Message() << around.x << "," << around.y << "," << around.z);
        Vec3 fitting(99), huge(99);
        // 250 m reaches the floor from all three points, the farthest being the one 200 m above
        // it.
        ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene(around, 250, fitting));
        ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene(around, 1.4e6f, huge));
        // Equal to the last bit, not merely near: cutting the box down must not change the answer.
        EXPECT_EQ(huge, fitting);
    }
}

// A point far off the level with a radius that reaches back to it: the query's box is cut to the
// mesh, whose nearest edge it finds, even from where a float cannot hold the squared distance.
TEST_P(NavigationTiles, APointFarOffTheLevelFindsTheNearestEdgeOfItsMesh) {
    Floor();
    Bake();
    Vec3 found(99);
    // The radius is twice the distance, so the mesh is well within reach.
    ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene({1e6f, 0.3f, 2}, 2e6f, found));
    // A million metres off, a float no longer tells the points along the edge apart.
    EXPECT_NEAR(found.x, 9.6f, 0.25f) << "the floor's edge less the agent radius";
    EXPECT_NEAR(found.y, 0, 0.15f);
    // Near a million, neighbouring floats are 0.0625 apart, while moving along the edge changes
    // the distance by less than a thousandth of a metre. Any z on the edge is therefore as good as
    // another, and the test asks only that the point is on the mesh.
    EXPECT_LE(std::abs(found.z), 9.85f);
    // Far off in both -x and -z, so the nearest point is the corner and z can be checked as well.
    ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene({-3e6f, 1e5f, -4e6f}, 1e7f, found));
    EXPECT_NEAR(found.x, -9.6f, 0.5f) << "the corner facing the point";
    EXPECT_NEAR(found.z, -9.6f, 0.5f);
    // 1e30 squared is 1e60, far beyond the largest float of about 3.4e38, so a squared distance
    // held in a float would be infinite here.
    ASSERT_TRUE(NavWorld::SamplePositionInCurrentScene({1e30f, 0, 1e29f}, 3.4e38f, found));
    EXPECT_NEAR(found.x, 9.6f, 0.25f);
    // The radius is a tenth of the distance, so nothing may be found despite the sizes involved.
    EXPECT_FALSE(NavWorld::SamplePositionInCurrentScene({1e30f, 0, 0}, 1e29f, found));
    EXPECT_FALSE(NavWorld::SamplePositionInCurrentScene({1e30f, 0, 0}, 5, found));
}

// `build` receives the fixture, so that each case can use Floor and Box on the scene the loop has
// just made.
struct NoMeshCase {
    const char* what;
    std::function<void(Navigation&)> build;
};

TEST_F(Navigation, SceneWithNothingToWalkOnHasNoMeshAndItsAgentsStayPut) {
    const NoMeshCase cases[] = {
        {"no colliders", [](Navigation&) {}},
        {"trigger floor", [](Navigation& t) { t.Floor()->isTrigger = true; }},
        {"disabled floor", [](Navigation& t) { t.Floor()->SetEnabled(false); }},
        {"slope too steep",
         [](Navigation& t) {
             t.Box({0, 0, 0}, {20, 0.2f, 20})->transform().localRotation = EulerToQuat({0, 0, 60});
         }},
        {"pillar too narrow",
         [](Navigation& t) {
             // The mesh keeps the agent radius, 0.4 m, away from edges. This top is 0.25 m from
             // centre to edge, so nothing is left of it.
             t.Box({0, -1, 0}, {0.5f, 2, 0.5f});
         }},
    };
    for (const NoMeshCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene = &engine.NewScene("Empty");
        int errors = 0;
        Log::SetSink([&](std::string_view level, std::string_view) { errors += level == "error"; });
        c.build(*this);
        NavAgent* a = Agent({1, 0, 2});
        NavWorld& w = Bake();
        EXPECT_FALSE(w.hasMesh());
        EXPECT_EQ(w.polygonCount(), 0);
        EXPECT_EQ(errors, 1) << "logged once";
        Vec3 found;
        EXPECT_FALSE(w.SamplePosition({1, 0, 2}, 5, found));
        // Without a mesh a destination is refused at once, so no path is left pending.
        EXPECT_FALSE(a->SetDestination({4, 0, 4}));
        engine.RunFrames(30, kDt);
        // Compared exactly: the agent must not have been moved at all, not even onto a nearby
        // height.
        EXPECT_EQ(Pos(a), Vec3(1, 0, 2));
        EXPECT_FALSE(a->hasPath());
        EXPECT_EQ(engine.Dump()["engine"]["navmesh"]["baked"], false);
    }
    EXPECT_EQ(Count("navmesh_missing"), 5);
}

TEST_F(Navigation, CacheSkipsUnchangedScenesAndRebakesChangedOrDamagedOnes) {
    // Makes a fresh scene each time, so nothing carries over in the NavWorld. The box's x is all
    // that differs between calls, and equal x means equal geometry.
    auto build = [&](float boxX) {
        scene = &engine.NewScene("Cached");
        Floor();
        Box({boxX, 0.5f, 0}, {2, 1, 2});
        return &Bake();
    };
    // The counter is shared by all NavWorlds and may already have counted other bakes, so the
    // checks use differences from here.
    const int bakes = NavWorld::bakeCount;
    NavWorld* w = build(3);
    const std::uint64_t hash = w->meshHash();
    const int polys = w->polygonCount();
    EXPECT_EQ(NavWorld::bakeCount, bakes + 1);
    EXPECT_TRUE(std::filesystem::exists(NavCachePath(dir.string(), hash)));

    w = build(3);
    EXPECT_EQ(NavWorld::bakeCount, bakes + 1) << "unchanged geometry loads from the cache";
    EXPECT_TRUE(w->fromCache());
    EXPECT_EQ(w->meshHash(), hash);
    EXPECT_EQ(w->polygonCount(), polys);
    EXPECT_EQ(Count("navmesh_cached"), 1);

    // The moved box gives another hash and so another file; the one for x = 3 stays on disk for
    // the damage below.
    w = build(-3);
    EXPECT_NE(w->meshHash(), hash);
    EXPECT_EQ(NavWorld::bakeCount, bakes + 2) << "moved geometry bakes again";

    const std::string file = NavCachePath(dir.string(), hash);
    const std::uintmax_t size = std::filesystem::file_size(file);
    // Three kinds of damage: cut to half its length, one byte overwritten 40 bytes before the end
    // with the length unchanged, and replaced by text. The second could not be noticed from the
    // file's size.
    const std::function<void()> damage[] = {
        [&] { std::filesystem::resize_file(file, size / 2); },
        [&] {
            // Opened for reading and writing, because opening for output alone would empty the
            // file.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(size - 40));
            f.put('\x5a');
        },
        [&] { std::ofstream(file, std::ios::trunc) << "not a navigation mesh"; },
    };
    for (const auto& d : damage) {
        const int before = NavWorld::bakeCount;
        d();
        // The rebake also writes the file anew, so the next kind of damage starts from a whole
        // one.
        w = build(3);
        EXPECT_EQ(NavWorld::bakeCount, before + 1) << "a damaged file is baked over";
        EXPECT_TRUE(w->hasMesh());
        EXPECT_EQ(w->polygonCount(), polys);
    }
    w = build(3);
    EXPECT_TRUE(w->fromCache()) << "the rebake rewrote the file";
}

TEST_F(Navigation, ACacheThatCannotBeWrittenStillGivesAMeshAndSaysSo) {
    // A folder inside a plain file can never be made, whoever runs the test.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    NavWorld::cacheDir = (dir / "file" / "navmesh").string();
    std::vector<std::pair<std::string, std::string>> lines;
    Log::SetSink(
        [&](std::string_view level, std::string_view line) { lines.emplace_back(level, line); });
    Floor();
    EXPECT_TRUE(Bake().hasMesh());
    // The sink keeps lines of all levels, so this also shows that nothing else was logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "error") << "an engine problem, not a line of the game's log";
    EXPECT_EQ(lines[0].second,
              "navigation: could not write the mesh cache in " + NavWorld::cacheDir);
}

// Two platforms 4 m apart, joined only by a link declared in the scene file.
const char* kLinkedPlatforms = R"({
  "objects": [
    { "name": "West", "position": [-5, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [6, 1, 6] } ] },
    { "name": "East", "position": [5, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [6, 1, 6] } ] },
    { "name": "Gap", "components": [ { "type": "NavLink", "start": [-2.6, 0, 0],
                                       "end": [2.6, 0, 0], "bidirectional": false } ] },
    { "name": "Walker", "position": [-6, 0, 0],
      "components": [ { "type": "NavAgent", "speed": 3 } ] }
  ]
})";

TEST_P(NavigationTiles, LoadedSceneBakesWithItsLinksAndAgentsCrossThem) {
    // The scene text names its components by type, so the types are registered before it is
    // loaded.
    Registry::Get().Add<BoxCollider>();
    Registry::Get().Add<NavAgent>();
    Registry::Get().Add<NavLink>();
    engine.setSceneBuilder([](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, "Linked.json", kLinkedPlatforms, error);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("Linked", &error)) << error;
    ASSERT_EQ(Count("navmesh_baked"), 1) << "baked at load";
    // Taken from the engine, since the fixture's `scene` still points at the one made before the
    // load.
    auto* walker = engine.scene()->FindByPath("Walker")->GetComponent<NavAgent>();
    ASSERT_TRUE(walker->isOnNavMesh());
    // The platforms end at x = -2 and 2 and their meshes 0.4 m further in, at -2.4 and 2.4. The
    // link's ends at -2.6 and 2.6 are thus on the mesh, and the link is the one way over.
    ASSERT_TRUE(walker->SetDestination({6, 0, 0}));

    int framesOnLink = 0;
    float lastX = Pos(walker).x;
    for (int i = 0; i < 8 * 60 && (walker->hasPath() || walker->pathPending()); ++i) {
        engine.Frame(kDt);
        const Vec3 p = Pos(walker);
        EXPECT_GE(p.x, lastX - 0.02f) << "never slides back";
        lastX = p.x;
        if (!walker->isOnOffMeshLink()) continue;
        // The crossing takes about 1.7 s, or 104 frames; asking for more than 90 rules out a jump
        // across.
        ++framesOnLink;
        // The agent may step onto the link up to 1 m before its start, so anything from x = -3.6
        // on is accepted.
        EXPECT_GE(p.x, -2.6f - 2.5f * 0.4f);
        EXPECT_LE(p.x, 2.6f);
        EXPECT_NEAR(glm::length(walker->velocity()), 3, 0.01f) << "crosses at its own speed";
    }
    // About 5.2 m at 3 m/s.
    EXPECT_GT(framesOnLink, 90);
    EXPECT_LT(HorizontalDistance(Pos(walker), {6, 0, 0}), 0.1f);

    const auto navmesh = engine.Dump()["engine"]["navmesh"];
    EXPECT_EQ(navmesh["baked"], true);
    EXPECT_EQ(navmesh["links"], 1);

    // One way only: back across is no path.
    walker->SetDestination({-6, 0, 0});
    // In 2 s at 3 m/s the agent could get 6 m back, to x = 0. Staying beyond 2, where the east
    // platform begins, shows that it did not take the link backwards.
    engine.RunFrames(120, kDt);
    EXPECT_GT(Pos(walker).x, 2);
}

}  // namespace
}  // namespace hf
