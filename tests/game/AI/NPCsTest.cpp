// Wandering characters: roaming or not, following the player on sight, the walk flag's
// threshold, and the jump flag on a navigation link.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Scripts/AI/FieldOfView.h"
#include "WanderLevel.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavLink.h"
#include "helpers/PlayerRig.h"

namespace {

using namespace hf;

// A level with a real player (controller and capsule) on the rig's 40 x 40 floor.
class WandererSight : public ::testing::Test {
public:
    wander::NavCache cache;
    test::PlayerRig rig;
    Scene& scene = rig.scene;

    void SetUp() override { wander::RegisterTypes(); }

    // A character with an agent, an animator and an eye two levels down, turned by `yaw`.
    NPCs* Wanderer(const char* name, Vec3 at, float yaw, bool see) {
        GameObject* o = scene.CreateObject(name);
        o->transform().localPosition = at;
        o->transform().localRotation = EulerToQuat({0, yaw, 0});
        o->AddComponent<NavAgent>();
        auto* animator = o->AddComponent<Animator>();
        GameObject* head = scene.CreateObject("Body", o);
        GameObject* eye = scene.CreateObject("Eye", head);
        eye->transform().localPosition = {0, 1.6f, 0};
        auto* fov = eye->AddComponent<FieldOfView>();
        fov->range = 30;
        fov->angle = 90;
        auto* npc = o->AddComponent<NPCs>();
        npc->NPCAnimator = animator;
        npc->See = see;
        scene.Enter(*o);
        return npc;
    }
};

NavAgent& AgentOf(NPCs* n) {
    return *n->gameObject().GetComponent<NavAgent>();
}
Animator& AnimatorOf(NPCs* n) {
    return *n->gameObject().GetComponent<Animator>();
}

TEST_F(WandererSight, AWandererThatSeesAtStartNeverRoamsButStillFollowsOnSight) {
    scene.System<NavWorld>().Rebuild();
    const Vec3 playerAt{2, 1, 3};
    rig.AddPlayer(playerAt);
    // Both face away from the player.
    NPCs* watcher = Wanderer("Watcher", {-8, 0, 0}, -90, true);
    NPCs* roamer = Wanderer("Roamer", {8, 0, -6}, 90, false);
    rig.Frames(1);
    const Vec3 firstRoam = AgentOf(roamer).destination;
    EXPECT_NE(firstRoam, Vec3(0)) << "roams from its first frame";
    const Vec3 watcherAt = watcher->transform().position();

    rig.Frames(6 * 60);  // past the second roaming step
    EXPECT_NE(AgentOf(roamer).destination, firstRoam) << "a new place every 5 s and a frame";
    EXPECT_EQ(AgentOf(watcher).destination, Vec3(0)) << "never given a roaming destination";
    EXPECT_FALSE(watcher->See) << "its eye does not see the player";
    EXPECT_LT(glm::distance(watcher->transform().position(), watcherAt), 0.05f);

    watcher->transform().LookAt(rig.player->transform().position());
    // The eye may look after the character within a frame: seen by the next frame at the latest.
    rig.Frames(2);
    EXPECT_TRUE(watcher->See);
    EXPECT_TRUE(AnimatorOf(watcher).GetBool("See"));
    EXPECT_EQ(AgentOf(watcher).destination, rig.player->transform().position());
    const float before = glm::distance(watcher->transform().position(), playerAt);
    rig.Frames(90);
    EXPECT_TRUE(watcher->See);
    EXPECT_LT(glm::distance(watcher->transform().position(), playerAt), before - 3);
    EXPECT_TRUE(AnimatorOf(watcher).GetBool("Walk"));
}

using WandererMotion = wander::Level;

// Every roaming destination is a point of the navigation mesh over the level, wherever the level
// lies: the draw is cut to the mesh's box, and a draw over a gap is drawn again.
TEST_F(WandererMotion, RoamingDestinationsAlwaysLieOnTheMeshInsideTheLevel) {
    struct Floor {
        Vec3 centre, size;
    };
    struct Case {
        const char* what;
        std::vector<Floor> floors;
    };
    const Case cases[] = {
        {"a small yard", {{{0, -0.5f, 0}, {20, 1, 20}}}},
        {"two yards with a wide gap between",
         {{{-30, -0.5f, 0}, {8, 1, 8}}, {{30, -0.5f, 0}, {8, 1, 8}}}},
        {"a yard beyond the square the roaming is drawn from", {{{900, -0.5f, 900}, {20, 1, 20}}}},
        {"a yard high up", {{{10, 29.5f, -10}, {20, 1, 20}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameObject*> made;
        for (const Floor& f : c.floors) made.push_back(Box(f.centre, f.size));
        scene.System<NavWorld>().Rebuild();
        GameObject* o = scene.CreateObject("Wanderer");
        o->transform().localPosition = c.floors[0].centre + Vec3(0, 0.5f, 0);
        auto* agent = o->AddComponent<NavAgent>();
        o->AddComponent<NPCs>();
        scene.Enter(*o);
        made.push_back(o);
        std::vector<Vec3> roamedTo;
        for (int frame = 0; frame < 11 * 301 && roamedTo.size() < 10; ++frame) {
            engine.Frame(wander::kFrame);
            if (roamedTo.empty() || agent->destination != roamedTo.back())
                roamedTo.push_back(agent->destination);
        }
        ASSERT_EQ(roamedTo.size(), 10u) << "a new place every 5 s and a frame";
        for (const Vec3& d : roamedTo) {
            SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
            Vec3 onMesh;
            EXPECT_TRUE(scene.System<NavWorld>().SamplePosition(d, 0.05f, onMesh));
            const bool overAFloor =
                std::any_of(c.floors.begin(), c.floors.end(), [&](const Floor& f) {
                    return std::abs(d.x - f.centre.x) <= f.size.x / 2 &&
                           std::abs(d.z - f.centre.z) <= f.size.z / 2;
                });
            EXPECT_TRUE(overAFloor);
        }
        for (GameObject* g : made) scene.RemoveNow(*g);
    }
}

// On a wide yard a roaming point is drawn near the character: no farther along x or z than it
// walks between two roaming steps (its speed for 5 s), so it mostly gets there; and it is still
// a point of the level's mesh when the character stands at the yard's edge.
TEST_F(WandererMotion, RoamingPointsAreDrawnWithinAStepsWalkOfTheCharacter) {
    Box({0, -0.5f, 0}, {200, 1, 200});
    scene.System<NavWorld>().Rebuild();
    const struct {
        const char* what;
        Vec3 at;
        float speed;
    } cases[] = {
        {"in the middle, slow", {0, 0, 0}, 1},
        {"in the middle, at the wanderers' pace", {0, 0, 0}, 2.5f},
        {"at the yard's corner", {-97, 0, 97}, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = scene.CreateObject("Wanderer");
        o->transform().localPosition = c.at;
        auto* agent = o->AddComponent<NavAgent>();
        agent->speed = c.speed;
        o->AddComponent<NPCs>();
        scene.Enter(*o);
        // The first draw comes in the first frame, from where it stands; then every 301 frames,
        // in the last of them, from where it has got to (a frame's walk off at most).
        const Vec3 start = o->transform().position();
        engine.Frame(wander::kFrame);
        for (int step = 0; step < 8; ++step) {
            if (step > 0) engine.RunFrames(301, wander::kFrame);
            const Vec3 d = agent->destination;
            const Vec3 drawnFrom = step > 0 ? o->transform().position() : start;
            SCOPED_TRACE(testing::Message() << "step " << step << ": " << d.x << ", " << d.z);
            EXPECT_LE(std::abs(d.x - drawnFrom.x), c.speed * 5 + 0.5f);
            EXPECT_LE(std::abs(d.z - drawnFrom.z), c.speed * 5 + 0.5f);
            EXPECT_LE(std::abs(d.x), 100.0f);
            EXPECT_LE(std::abs(d.z), 100.0f);
        }
        scene.RemoveNow(*o);
    }
}

// Within 15 m of the player a wanderer keeps the avoidance it was given; a hair farther it walks
// with none and a 1.2 m neighbour range, from the frame it gets there, and it takes back its
// own on coming near again.
TEST_F(WandererMotion, FarFromThePlayerAWandererWalksWithoutAvoidance) {
    Box({0, -0.5f, 0}, {80, 1, 80});
    scene.System<NavWorld>().Rebuild();
    GameObject* player = Player({0, 0, 0});
    GameObject* o = scene.CreateObject("Wanderer");
    auto* agent = o->AddComponent<NavAgent>();
    agent->avoidanceQuality = AvoidanceQuality::Good;
    agent->neighbourRange = 3;
    auto* npc = o->AddComponent<NPCs>();
    npc->playerTransform = player;
    scene.Enter(*o);
    const struct {
        float playerX;  // the wanderer stays near the origin; the player is moved away
        bool far;
    } steps[] = {{10, false}, {NPCs::kDetailDistance, false}, {NPCs::kDetailDistance + 0.01f, true},
                 {30, true},  {NPCs::kDetailDistance, false}, {NPCs::kDetailDistance + 1, true}};
    for (const auto& [playerX, far] : steps) {
        SCOPED_TRACE(testing::Message() << "player at " << playerX);
        agent->isStopped = true;  // holds the wanderer where it is, so only the player moves
        o->transform().localPosition = {0, 0, 0};
        player->transform().localPosition = {playerX, 0, 0};
        engine.Frame(wander::kFrame);
        EXPECT_EQ(agent->avoidanceQuality, far ? AvoidanceQuality::None : AvoidanceQuality::Good);
        EXPECT_EQ(agent->neighbourRange, far ? NPCs::kFarNeighbourRange : 3.0f);
    }
}

// A wanderer far from the player still walks round what stands in its way and gets where it is
// going: here to the far side of a wall, past a crowd of standing agents.
TEST_F(WandererMotion, AFarWandererStillReachesWhereItGoes) {
    Box({0, -0.5f, 0}, {60, 1, 60});
    Box({0, 1, 5}, {10, 2, 1});
    scene.System<NavWorld>().Rebuild();
    GameObject* player = Player({-25, 0, -25});
    for (int i = 0; i < 6; ++i) {
        GameObject* s = scene.CreateObject("Standing");
        s->transform().localPosition = {-2.5f + i, 0, 2};
        s->AddComponent<NavAgent>();
        scene.Enter(*s);
    }
    GameObject* o = scene.CreateObject("Wanderer");
    o->transform().localPosition = {0, 0, -2};
    auto* agent = o->AddComponent<NavAgent>();
    agent->speed = 5;
    auto* npc = o->AddComponent<NPCs>();
    npc->playerTransform = player;
    scene.Enter(*o);
    engine.Frame(wander::kFrame);
    ASSERT_EQ(agent->avoidanceQuality, AvoidanceQuality::None) << "it walks as a far wanderer";
    const Vec3 goal{0, 0, 9};
    agent->SetDestination(goal);
    int frames = 0;
    while (glm::distance(o->transform().position(), goal) > 0.1f && frames < 299) {
        engine.Frame(wander::kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 299) << "arrives before its next roaming step";
    EXPECT_LT(glm::distance(o->transform().position(), goal), 0.1f)
        << o->transform().position().x << ", " << o->transform().position().z;
}

TEST_F(WandererMotion, WalkIsRaisedOnlyAboveTwoUnitsPerSecond) {
    struct Case {
        const char* what;
        float speed;
        bool walks;
    };
    const Case cases[] = {{"exactly 2", 2, false}, {"2.1", 2.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No agent: the test places the character itself, to the float, every frame.
        GameObject* o = scene.Spawn("Walker");
        auto* animator = o->AddComponent<Animator>();
        o->AddComponent<NPCs>()->NPCAnimator = animator;
        engine.Frame(wander::kFrame);
        const float step = c.speed * wander::kFrame;  // exactly 2 x the frame time for 2
        bool walked = false;
        for (int i = 1; i <= 30; ++i) {
            o->transform().localPosition = {i % 2 ? step : 0, 0, 0};
            engine.Frame(wander::kFrame);
            walked = walked || animator->GetBool("Walk");
        }
        EXPECT_EQ(walked, c.walks);
        scene.RemoveNow(*o);
    }
}

TEST_F(WandererMotion, JumpIsRaisedWhileTheAgentCrossesALink) {
    // Two platforms 4 units apart, joined only by a one-way link.
    Box({-5, -0.5f, 0}, {6, 1, 6});
    Box({5, -0.5f, 0}, {6, 1, 6});
    auto* link = scene.Spawn("Gap")->AddComponent<NavLink>();
    link->start = {-2.6f, 0, 0};
    link->end = {2.6f, 0, 0};
    link->bidirectional = false;
    GameObject* walker = scene.CreateObject("Walker");
    walker->transform().localPosition = {-6, 0, 0};
    auto* agent = walker->AddComponent<NavAgent>();
    agent->speed = 3;
    auto* animator = walker->AddComponent<Animator>();
    walker->AddComponent<JumpAnimation>()->animator = animator;
    scene.Enter(*walker);
    scene.System<NavWorld>().Rebuild();
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));

    engine.Frame(wander::kFrame);
    EXPECT_FALSE(animator->GetBool("Jump")) << "still on the west platform";
    int jumping = 0;
    for (int i = 0; i < 8 * 60 && (agent->hasPath() || agent->pathPending()); ++i) {
        engine.Frame(wander::kFrame);
        jumping += animator->GetBool("Jump");
    }
    EXPECT_GT(jumping, 60) << "about 5 units at 3 units per second";
    Frames(2);
    EXPECT_FALSE(animator->GetBool("Jump")) << "arrived on the east platform";
}

}  // namespace
