// The patrolling enemy on a real floor with real navigation: its rounds of patrol points, the
// points it shares with other enemies, arrival and strike distances, the chase, the search and
// the dead enemy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/PatrolPoint.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "helpers/NavCache.h"
#include "helpers/PlayerRig.h"
#include "register.h"

namespace {

using hf::GameObject;
using hf::Quat;
using hf::Vec3;

struct Enemy {
    GameObject* object = nullptr;
    AIController* ai = nullptr;
    hf::NavAgent* agent = nullptr;
    hf::Animator* anim = nullptr;
    FieldOfView* eye = nullptr;

    AIStates state() const { return ai->states; }
    Vec3 position() const { return object->transform().position(); }
};

// The player's level (floor 40 x 40, top at y = 0) with its navigation mesh baked, plus
// enemies and patrol points.
struct Level : hf::test::PlayerRig {
    hf::test::NavCache cache;

    Level() {
        game::RegisterAll(hf::Registry::Get());
        hf::Registry::Get().Add<PatrolPoint>();
        hf::Registry::Get().Add<AIController>();
        scene.System<hf::NavWorld>().Rebuild();
    }

    PatrolPoint* Point(const char* name, const char* tag, Vec3 at, float yaw = 0,
                       const char* animation = "Sniff", float stopTime = 0.25f) {
        GameObject* o = scene.CreateObject(name);
        o->tag = tag;
        o->transform().localPosition = at;
        o->transform().localRotation = hf::EulerToQuat({0, yaw, 0});
        auto* p = o->AddComponent<PatrolPoint>();
        p->AnimationName = animation;
        p->StopTime = stopTime;
        scene.Enter(*o);
        return p;
    }

    // The eye is switched off unless asked for: tests write its Seen flag themselves (a
    // stand-in for the eye's own sensing, which has tests of its own).
    Enemy AddEnemy(Vec3 at, const char* tag, const std::function<void(AIController&)>& tune = {},
                   bool realEye = false) {
        Enemy e;
        e.object = scene.CreateObject("Enemy");
        e.object->tag = "Enemy";
        e.object->transform().localPosition = at;
        e.agent = e.object->AddComponent<hf::NavAgent>();
        e.anim = e.object->AddComponent<hf::Animator>();
        for (const char* s : {"Idle", "Seen", "Chase", "Attack", "Sniff", "LookLeft", "LookRight"})
            e.anim->states.push_back({s, 1, true});
        e.anim->parameters.push_back({"Walk", hf::AnimatorParamType::Trigger, 0});
        e.ai = e.object->AddComponent<AIController>();
        e.ai->PatrolPointsTag = tag;
        e.ai->AttackRange = 1.5f;
        e.ai->SeenAnimationLenght = 0.5f;
        e.ai->AttackAnimationLenght = 1;
        GameObject* eye = scene.CreateObject("Eye", e.object);
        eye->transform().localPosition = {0, 1.6f, 0};
        e.eye = eye->AddComponent<FieldOfView>();
        e.eye->enabled = realEye;
        if (tune) tune(*e.ai);
        scene.Enter(*e.object);
        return e;
    }

    // Runs frames until the enemy is in `state`; false after `limit` frames.
    bool RunUntil(const Enemy& e, AIStates state, int limit = 600) {
        return Until([&] { return e.state() == state; }, limit) > 0;
    }
};

// Picks the engine's seed so that its next draws Range(0, n) give the wanted indices. The
// enemies are the only users of the engine's random numbers here.
void SeedNextDraws(hf::Engine& engine, std::vector<std::pair<int, int>> draws) {
    for (std::uint64_t seed = 1; seed < 100000; ++seed) {
        hf::Random probe(seed);
        if (std::all_of(draws.begin(), draws.end(),
                        [&](auto d) { return probe.Range(0, d.first) == d.second; })) {
            engine.random().Seed(seed);
            return;
        }
    }
    FAIL() << "no seed gives those draws";
}

bool SameRotation(Quat a, Quat b, float tolerance = 1e-5f) {
    return std::abs(std::abs(glm::dot(a, b)) - 1) < tolerance;
}

TEST(AIController, EachRoundVisitsEveryPointOnceAndARepeatedPointIsReachedAtOnce) {
    Level level;
    level.AddPlayer({15, 1, -15});
    PatrolPoint* left = level.Point("Left", "P1", {-8, 0, 0}, 90, "LookLeft");
    PatrolPoint* right = level.Point("Right", "P1", {8, 0, 0}, 270, "LookRight");
    PatrolPoint* ahead = level.Point("Ahead", "P1", {0, 0, 8}, 0, "Sniff");
    // Seeded so that one of the rounds starts with the point just left.
    level.engine.random().Seed(6);
    Enemy e = level.AddEnemy({0, 0, -8}, "P1");

    std::vector<PatrolPoint*> arrivals;
    std::vector<int> walkFrames;  // frames from setting off to arriving
    int setOff = 0;
    AIStates last = AIStates::Nothing;
    for (int f = 1; f <= 6000 && arrivals.size() < 12; ++f) {
        level.Frames(1);
        if (e.state() == AIStates::Patroling && last != AIStates::Patroling) setOff = f;
        if (e.state() == AIStates::DoingSomething && last != AIStates::DoingSomething) {
            arrivals.push_back(e.ai->ChosenPatrolPoint.get());
            walkFrames.push_back(f - setOff);
            EXPECT_EQ(e.anim->currentState(), arrivals.back()->AnimationName);
            EXPECT_TRUE(arrivals.back()->isChosen);
        }
        last = e.state();
    }
    ASSERT_EQ(arrivals.size(), 12u);
    const std::set<PatrolPoint*> all{left, right, ahead};
    for (std::size_t round = 0; round < 4; ++round) {
        const std::set<PatrolPoint*> visited(arrivals.begin() + round * 3,
                                             arrivals.begin() + round * 3 + 3);
        EXPECT_EQ(visited, all) << "round " << round;
    }
    int repeats = 0;
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        if (arrivals[i] != arrivals[i - 1]) continue;
        ++repeats;
        EXPECT_EQ(walkFrames[i], 1) << "arrival " << i << " is where it already stood";
    }
    EXPECT_GE(repeats, 1);
}

TEST(AIController, AtAPointItTurnsToThePointsYawInHalfASecondThenWaitsItsStopTime) {
    Level level;
    level.AddPlayer({15, 1, -15});
    // The point leans forward: only its yaw counts.
    PatrolPoint* point = level.Point("Spot", "P1", {5, 0, 0}, 0, "Sniff", 5.0f);
    point->transform().localRotation = hf::EulerToQuat({30, 135, 0});
    Enemy e = level.AddEnemy({0, 0, 0}, "P1");
    ASSERT_TRUE(level.RunUntil(e, AIStates::DoingSomething));
    EXPECT_EQ(e.anim->currentState(), "Sniff");
    EXPECT_TRUE(e.agent->isStopped);
    EXPECT_EQ(e.agent->speed, 0);

    // The stop time is read when the turn ends.
    point->StopTime = 1.0f;
    const Quat goal = hf::EulerToQuat({0, 135, 0});
    int turnFrames = 0;
    while (!SameRotation(e.object->transform().rotation(), goal, 1e-6f) && turnFrames < 100) {
        level.Frames(1);
        ++turnFrames;
    }
    EXPECT_GE(turnFrames, 28);
    EXPECT_LE(turnFrames, 31);

    // The stop time counts from the end of the turn; the only point is drawn again, and the
    // enemy, already there, performs at it once more on the next frame.
    const int stayed = level.Until([&] { return e.state() != AIStates::DoingSomething; }, 200);
    EXPECT_GE(stayed, 59);
    EXPECT_LE(stayed, 62);
    EXPECT_EQ(e.state(), AIStates::Patroling);
    EXPECT_EQ(e.ai->ChosenPatrolPoint.get(), point);
    level.Frames(1);
    EXPECT_EQ(e.state(), AIStates::DoingSomething);
}

TEST(AIController, APointHeldByAnotherEnemyIsDroppedFromTheBagAndTheStateStays) {
    Level level;
    level.AddPlayer({15, 1, -15});
    PatrolPoint* p1 = level.Point("P1", "P", {-6, 0, 6});
    PatrolPoint* p2 = level.Point("P2", "P", {6, 0, 6});
    PatrolPoint* p3 = level.Point("P3", "P", {0, 0, -6}, 0, "Sniff", 0.5f);
    // B and C each hold one of A's points for the whole test: their bags, stored in the scene,
    // hold just that point, and they stay at it for a long time.
    auto holder = [&](Vec3 at, PatrolPoint* p) {
        return level.AddEnemy(at, "None", [p](AIController& ai) { ai.patrolPoints = {p}; });
    };
    p1->StopTime = p2->StopTime = 1000;
    Enemy b = holder({-15, 0, 15}, p1);
    Enemy c = holder({15, 0, 15}, p2);
    level.Frames(1);
    ASSERT_TRUE(p1->isChosen && p2->isChosen);

    // A draws P1 before its first frame and P2 in that frame: both are held, so A ends the
    // frame in Nothing with only P3 left in its bag.
    SeedNextDraws(level.engine, {{3, 0}, {2, 0}});
    Enemy a = level.AddEnemy({0, 0, 0}, "P");
    level.Frames(1);
    EXPECT_EQ(a.state(), AIStates::Nothing);
    EXPECT_FALSE(a.ai->ChosenPatrolPoint);
    EXPECT_EQ(a.ai->patrolPoints, std::vector<hf::Ref<PatrolPoint>>{p3});
    EXPECT_EQ(b.ai->ChosenPatrolPoint.get(), p1);
    EXPECT_EQ(c.ai->ChosenPatrolPoint.get(), p2);

    // Next frame it draws again and gets P3; the empty bag is refilled.
    level.Frames(1);
    EXPECT_EQ(a.state(), AIStates::Patroling);
    EXPECT_EQ(a.ai->ChosenPatrolPoint.get(), p3);
    EXPECT_TRUE(p3->isChosen);
    EXPECT_EQ(a.ai->patrolPoints, (std::vector<hf::Ref<PatrolPoint>>{p1, p2, p3}));

    // At P3 its next draw is the held P1: it releases P3 but keeps its state and its point,
    // and stays where it is.
    ASSERT_TRUE(level.RunUntil(a, AIStates::DoingSomething));
    SeedNextDraws(level.engine, {{3, 0}});
    level.Frames(90);
    EXPECT_FALSE(p3->isChosen);
    EXPECT_EQ(a.ai->patrolPoints, (std::vector<hf::Ref<PatrolPoint>>{p2, p3}));
    const Vec3 standing = a.position();
    level.Frames(120);
    EXPECT_EQ(a.state(), AIStates::DoingSomething);
    EXPECT_EQ(a.ai->ChosenPatrolPoint.get(), p3);
    EXPECT_LT(glm::distance(a.position(), standing), 1e-4f);
}

TEST(AIController, ArrivalNeedsLessThanHalfAUnitHorizontallyWhateverTheHeight) {
    struct Case {
        Vec3 point;  // the enemy stands at the origin
        bool arrives;
    };
    const Case cases[] = {
        {{0.5f, 0, 0}, false}, {{0, 0, -0.5f}, false}, {{0.49f, 0, 0}, true},
        {{0.4f, 3, 0}, true},  {{0, -2, 0.3f}, true},  {{-0.5f, 3, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "point at " << c.point.x << ", " << c.point.y << ", " << c.point.z);
        Level level;
        level.AddPlayer({15, 1, -15});
        level.Point("Spot", "P1", c.point);
        // Walking at speed 0 the enemy holds its place on the mesh.
        Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) { ai.PatrolSpeed = 0; });
        level.Frames(3);
        ASSERT_EQ(e.position().x, 0);
        ASSERT_EQ(e.position().z, 0);
        EXPECT_EQ(e.state(), c.arrives ? AIStates::DoingSomething : AIStates::Patroling);
    }
}

// Starts the chase: the player is noticed, and the chase begins after the Seen pause.
void StartChase(Level& level, const Enemy& e) {
    e.eye->Seen = true;
    ASSERT_TRUE(level.RunUntil(e, AIStates::Seen, 10));
    ASSERT_TRUE(level.RunUntil(e, AIStates::ChasingPlayer, 60));
}

TEST(AIController, AChaserStrikesOnlyWithinLessThanAttackRange) {
    struct Case {
        Vec3 player;  // the enemy stands at the origin; AttackRange is 1.5
        bool strikes;
    };
    const Case cases[] = {
        {{1.5f, 1, 0}, false},
        {{0, 1, -1.5f}, false},
        {{1.49f, 1, 0}, true},
        {{0, 3.2f, 1.4f}, true},  // on a box, well above the enemy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at " << c.player.x << ", " << c.player.z);
        Level level;
        if (c.player.y > 2) level.Box("Crate", {0, 1.1f, 1.4f}, {1.2f, 2.2f, 1.2f});
        level.AddPlayer(c.player);
        level.Settle();
        const Vec3 standing = level.player->transform().position();
        ASSERT_EQ(standing.x, c.player.x);
        ASSERT_EQ(standing.z, c.player.z);
        level.Point("Spot", "P1", {-10, 0, -10});
        // Speeds of 0 keep both where they were put.
        Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) {
            ai.PatrolSpeed = 0;
            ai.ChaseSpeed = 0;
        });
        StartChase(level, e);
        ASSERT_EQ(e.position().x, 0);
        ASSERT_EQ(e.position().z, 0);
        level.Frames(1);
        EXPECT_EQ(e.state(), c.strikes ? AIStates::Attacking : AIStates::ChasingPlayer);
        if (c.strikes) {
            EXPECT_EQ(e.anim->currentState(), "Attack");
            EXPECT_TRUE(e.agent->isStopped);
        }
    }
}

TEST(AIController, TwoSecondsAfterLosingSightTheChaseTurnsToASearchOnlyIfStillUnseen) {
    struct Case {
        bool seenWhenTheWaitEnds;
        AIStates after;
    };
    const Case cases[] = {{true, AIStates::ChasingPlayer},
                          {false, AIStates::LookingLastPlayerPosition}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seenWhenTheWaitEnds ? "seen again" : "unseen at the end");
        Level level;
        level.AddPlayer({0, 1, 10});
        level.Point("Spot", "P1", {-10, 0, -10});
        Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) { ai.ChaseSpeed = 0; });
        StartChase(level, e);
        // One frame out of sight, then in sight again until the wait is nearly over.
        e.eye->Seen = false;
        level.Frames(1);
        e.eye->Seen = true;
        level.Frames(119);
        EXPECT_EQ(e.state(), AIStates::ChasingPlayer);
        EXPECT_EQ(PlayerController::playerState, PlayerStates::GettingChased);
        e.eye->Seen = c.seenWhenTheWaitEnds;
        level.Frames(1);
        EXPECT_EQ(e.state(), c.after);
        if (c.seenWhenTheWaitEnds) {
            // That wait was the only one pending: the chase goes on.
            level.Frames(60);
            EXPECT_EQ(e.state(), AIStates::ChasingPlayer);
        }
    }
}

TEST(AIController, TheSearchGoesWhereThePlayerIsWhenItStartsThenPatrolsOnArrival) {
    Level level;
    level.AddPlayer({0, 1, 4});
    // Its only point: it was walking there when it noticed the player, so the point is still
    // held by it when the search ends, and it must not block itself.
    PatrolPoint* spot = level.Point("Spot", "P1", {-12, 0, -12});
    // Slower than the walking player, so it never comes within striking distance.
    Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) { ai.ChaseSpeed = 2; });
    StartChase(level, e);
    e.eye->Seen = false;
    level.input->SetAxis("Vertical", 1);
    // The player's frame runs before the enemy's (it was created first), so the enemy reads
    // where the player is at the end of the frame.
    for (int f = 0; f < 120; ++f) {
        level.Frames(1);
        ASSERT_EQ(e.state(), AIStates::ChasingPlayer) << "frame " << f;
        const Vec3 player = level.player->transform().position();
        EXPECT_EQ(e.agent->destination, player) << "the chase follows the player's true position";
    }
    level.Frames(1);
    ASSERT_EQ(e.state(), AIStates::LookingLastPlayerPosition);
    const Vec3 searched = level.player->transform().position();
    EXPECT_EQ(e.ai->LastPlayerPos, searched);
    EXPECT_EQ(e.agent->destination, searched);
    EXPECT_GT(glm::distance(searched, Vec3(0, 1, 4)), 4) << "the player has walked on";

    // The player walks on and the search point stays.
    level.Frames(60);
    EXPECT_EQ(e.ai->LastPlayerPos, searched);
    level.input->SetAxis("Vertical", 0);
    const int reached =
        level.Until([&] { return e.state() != AIStates::LookingLastPlayerPosition; }, 1200);
    ASSERT_GT(reached, 0);
    EXPECT_EQ(e.state(), AIStates::Patroling);
    EXPECT_EQ(e.ai->ChosenPatrolPoint.get(), spot);
    EXPECT_LT(hf::HorizontalDistance(e.position(), searched), 0.5f);
    EXPECT_EQ(PlayerController::playerState, PlayerStates::IDK);
}

TEST(AIController, ClaimingANewPointLetsGoOfTheOneStillHeld) {
    Level level;
    level.AddPlayer({0, 1, 4});
    PatrolPoint* first = level.Point("First", "P1", {-12, 0, -12});
    PatrolPoint* second = level.Point("Second", "P1", {12, 0, -12});
    Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) { ai.ChaseSpeed = 2; });
    level.Frames(1);
    PatrolPoint* walkingTo = e.ai->ChosenPatrolPoint.get();
    ASSERT_TRUE(walkingTo == first || walkingTo == second);
    StartChase(level, e);
    e.eye->Seen = false;
    level.input->SetAxis("Vertical", 1);  // walks away faster than the enemy chases
    ASSERT_TRUE(level.RunUntil(e, AIStates::LookingLastPlayerPosition, 300));
    level.input->SetAxis("Vertical", 0);
    EXPECT_TRUE(walkingTo->isChosen) << "still held through the chase";
    ASSERT_TRUE(level.RunUntil(e, AIStates::Patroling, 1200));
    PatrolPoint* next = e.ai->ChosenPatrolPoint.get();
    EXPECT_TRUE(next->isChosen);
    if (next != walkingTo) {
        EXPECT_FALSE(walkingTo->isChosen);
    }
}

// A stop timer that lets go of a point and then draws a held one leaves the enemy standing
// at the point it no longer holds. When another enemy claims that point meanwhile, the
// first one's next draw must neither claim it as well nor free it under the other.
TEST(AIController, APointLetGoOfAndTakenByAnotherIsNeitherSharedNorFreedUnderIt) {
    struct Case {
        const char* what;
        bool withFreePoint;  // A's points: Spot and Held, plus Free when set
        std::vector<std::pair<int, int>> draws;
    };
    // The draws in the order they happen: C claims Held; A claims Spot, and at the end of its
    // stop draws Held; B claims Spot; A, at the end of its search, draws once more.
    const Case cases[] = {
        {"draws the point the other enemy took", false, {{1, 0}, {2, 0}, {1, 0}, {1, 0}, {2, 0}}},
        {"draws a free point", true, {{1, 0}, {3, 0}, {2, 0}, {1, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        // Beside Spot, within A's reach.
        level.AddPlayer({0, 1, 0.3f});
        PatrolPoint* spot = level.Point("Spot", "A", {0, 0, 0});
        PatrolPoint* held = level.Point("Held", "A", {12, 0, -12}, 0, "Sniff", 1000);
        PatrolPoint* free = c.withFreePoint ? level.Point("Free", "A", {-12, 0, -12}) : nullptr;
        SeedNextDraws(level.engine, c.draws);
        // C stands at Held for the whole test: its bag, stored in the scene, holds only that.
        Enemy holder = level.AddEnemy({12, 0, -12}, "None",
                                      [held](AIController& ai) { ai.patrolPoints = {held}; });
        Enemy a =
            level.AddEnemy({0, 0, 0}, "A", [](AIController& ai) { ai.AttackAnimationLenght = 5; });
        ASSERT_TRUE(level.RunUntil(a, AIStates::DoingSomething, 5));
        ASSERT_EQ(holder.ai->ChosenPatrolPoint.get(), held);

        // A's stop ends: it lets go of Spot and draws Held, so it stays where it is.
        ASSERT_GT(level.Until([&] { return !spot->isChosen; }, 120), 0);
        EXPECT_EQ(a.state(), AIStates::DoingSomething);

        // B claims Spot and walks there at speed 0, holding it for good.
        Enemy b = level.AddEnemy({-6, 0, 6}, "None", [spot](AIController& ai) {
            ai.patrolPoints = {spot};
            ai.PatrolSpeed = 0;
        });
        level.Frames(1);
        ASSERT_EQ(b.ai->ChosenPatrolPoint.get(), spot);
        ASSERT_TRUE(spot->isChosen);

        // A notices the player and strikes at once, losing sight of it in that frame. Two
        // seconds later, still striking, it searches where the player stands, which is where
        // it already is: the next frame it draws again.
        StartChase(level, a);
        a.eye->Seen = false;
        level.Frames(1);
        ASSERT_EQ(a.state(), AIStates::Attacking);
        ASSERT_TRUE(level.RunUntil(a, AIStates::LookingLastPlayerPosition, 121));
        const std::size_t bag = a.ai->patrolPoints.size();
        level.Frames(1);
        ASSERT_NE(a.ai->patrolPoints.size(), bag) << "drew again";

        EXPECT_TRUE(spot->isChosen) << "B still holds Spot";
        EXPECT_EQ(b.ai->ChosenPatrolPoint.get(), spot);
        EXPECT_TRUE(held->isChosen) << "C still holds Held";
        if (free) {
            EXPECT_EQ(a.state(), AIStates::Patroling);
            EXPECT_EQ(a.ai->ChosenPatrolPoint.get(), free);
            EXPECT_TRUE(free->isChosen);
            EXPECT_EQ(a.agent->destination, free->transform().position());
        } else {
            EXPECT_EQ(a.state(), AIStates::LookingLastPlayerPosition) << "Spot is B's now";
            EXPECT_TRUE(a.agent->isStopped);
        }
    }
}

// Two stop timers pending: the one from an arrival before a chase, and the one from the
// arrival after it. The first lets go of the point the enemy stands at; when another enemy
// claims that point, the second must leave it held.
TEST(AIController, ALaterStopTimerLeavesAPointLetGoOfToItsNewHolder) {
    Level level;
    level.AddPlayer({0, 1, 0.3f});
    PatrolPoint* spot = level.Point("Spot", "A", {0, 0, 0}, 0, "Sniff", 10);
    PatrolPoint* held = level.Point("Held", "A", {12, 0, -12}, 0, "Sniff", 1000);
    PatrolPoint* free = level.Point("Free", "A", {-6, 0, -6}, 0, "Sniff", 20);
    // C claims Held; A claims Spot, then Free after its search; A's first stop timer draws
    // Held; B claims Free.
    SeedNextDraws(level.engine, {{1, 0}, {3, 0}, {2, 1}, {1, 0}, {1, 0}});
    level.AddEnemy({12, 0, -12}, "None", [held](AIController& ai) { ai.patrolPoints = {held}; });
    Enemy a = level.AddEnemy({0, 0, 0}, "A", [](AIController& ai) {
        ai.AttackAnimationLenght = 1000;  // the chase never resumes
    });
    ASSERT_TRUE(level.RunUntil(a, AIStates::DoingSomething, 5));

    // Still at Spot, A strikes the player beside it and searches at once: it claims Free and
    // walks there while Spot's stop timer is pending.
    StartChase(level, a);
    a.eye->Seen = false;
    ASSERT_TRUE(level.RunUntil(a, AIStates::Patroling, 200));
    ASSERT_EQ(a.ai->ChosenPatrolPoint.get(), free);
    EXPECT_FALSE(spot->isChosen);
    ASSERT_TRUE(level.RunUntil(a, AIStates::DoingSomething, 600));

    // Spot's stop timer ends: it lets go of Free and draws the held point.
    ASSERT_GT(level.Until([&] { return !free->isChosen; }, 600), 0);
    EXPECT_EQ(a.state(), AIStates::DoingSomething);
    Enemy b = level.AddEnemy({6, 0, 6}, "None", [free](AIController& ai) {
        ai.patrolPoints = {free};
        ai.PatrolSpeed = 0;
    });
    level.Frames(1);
    ASSERT_EQ(b.ai->ChosenPatrolPoint.get(), free);

    // Free's own stop timer ends and A draws again; Free stays B's.
    const std::size_t bag = a.ai->patrolPoints.size();
    ASSERT_GT(level.Until([&] { return a.ai->patrolPoints.size() != bag; }, 1500), 0);
    EXPECT_TRUE(free->isChosen);
    EXPECT_EQ(b.ai->ChosenPatrolPoint.get(), free);
}

TEST(AIController, ItSoundsItsNoticeOnSightAndItsGrowlAsTheChaseStartsNotAfterAStrike) {
    Level level;
    level.engine.trace().KeepInMemory(true);
    hf::GameObject* sounds = level.scene.CreateObject("Sounds");
    sounds->AddComponent<hf::AudioClips>()->clips = {
        {"notice", hf::AudioClipKind::Silence, "", 0, 1},
        {"growl", hf::AudioClipKind::Silence, "", 0, 1}};
    level.scene.Enter(*sounds);
    level.AddPlayer({0, 1, 1});
    level.Point("Spot", "P1", {-10, 0, -10});
    Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) {
        ai.PatrolSpeed = 0;
        ai.ChaseSpeed = 0;
        ai.NoticeSound = "notice";
        ai.ChaseSound = "growl";
        ai.gameObject().AddComponent<hf::AudioSource>();
    });
    StartChase(level, e);
    // Close enough to strike at once; the strike's end goes back to the chase in silence.
    ASSERT_TRUE(level.RunUntil(e, AIStates::Attacking, 5));
    ASSERT_TRUE(level.RunUntil(e, AIStates::ChasingPlayer, 61));

    std::vector<std::pair<int, std::string>> heard;
    int seenAt = 0;
    for (const nlohmann::json& line : level.engine.trace().lines()) {
        if (line["event"] == "ai_state" && line["state"] == "Seen") seenAt = line["frame"];
        if (line["event"] == "sound_oneshot")
            heard.emplace_back(line["frame"].get<int>() - seenAt, line["clip"]);
    }
    // The Seen pause of 0.5 s is 30 frames.
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, "notice"}, {30, "growl"}}));
}

TEST(AIController, ASightingRestartsTheSeenPauseOnlyWhileSearching) {
    struct Case {
        const char* name;
        AIStates from;
        AIStates after;
    };
    const Case cases[] = {
        {"searching", AIStates::LookingLastPlayerPosition, AIStates::Seen},
        {"chasing", AIStates::ChasingPlayer, AIStates::ChasingPlayer},
        {"striking", AIStates::Attacking, AIStates::Attacking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        const bool close = c.from == AIStates::Attacking;
        level.AddPlayer(close ? Vec3(0, 1, 1) : Vec3(0, 1, 10));
        level.Point("Spot", "P1", {-10, 0, -10});
        Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) {
            ai.PatrolSpeed = 0;
            ai.ChaseSpeed = 0;
            ai.AttackAnimationLenght = 5;
        });
        StartChase(level, e);
        if (c.from != AIStates::ChasingPlayer) {
            e.eye->Seen = false;
            ASSERT_TRUE(level.RunUntil(e, c.from, 200));
        }
        e.eye->Seen = true;
        level.Frames(1);
        EXPECT_EQ(e.state(), c.after);
        if (c.after == AIStates::Seen) {
            EXPECT_EQ(e.anim->currentState(), "Seen");
            // The pause lasts SeenAnimationLenght, then the chase resumes.
            EXPECT_TRUE(level.RunUntil(e, AIStates::ChasingPlayer, 31));
        }
    }
}

TEST(AIController, ThePendingStopTimerSendsAChasingEnemyBackToPatrolling) {
    Level level;
    level.AddPlayer({0, 1, 14});
    PatrolPoint* point = level.Point("Spot", "P1", {0, 0, 3}, 0, "Sniff", 1.0f);
    Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) {
        ai.ChaseSpeed = 2;
        ai.SeenAnimationLenght = 0.2f;
    });
    ASSERT_TRUE(level.RunUntil(e, AIStates::DoingSomething));
    // Noticed in the middle of the turn; out of sight again once the chase starts.
    level.Frames(5);
    StartChase(level, e);
    e.eye->Seen = false;
    EXPECT_TRUE(point->isChosen);
    ASSERT_TRUE(level.RunUntil(e, AIStates::Patroling, 90));
    EXPECT_FALSE(e.agent->isStopped);
    EXPECT_EQ(e.agent->speed, e.ai->PatrolSpeed);
    EXPECT_EQ(e.agent->destination, point->transform().position());
    // The give-up waits of the chase are still pending and switch it to the search.
    EXPECT_TRUE(level.RunUntil(e, AIStates::LookingLastPlayerPosition, 90));
}

TEST(AIController, ADeadEnemyNeverMovesAndReportsNoChaseEveryFrame) {
    Level level;
    level.AddPlayer({0, 1, 3});
    PatrolPoint* point = level.Point("Spot", "P1", {6, 0, 0});
    Enemy e = level.AddEnemy({0, 0, 0}, "P1", [](AIController& ai) { ai.states = AIStates::Dead; });
    e.eye->Seen = true;
    const Vec3 lying = e.position();
    for (int f = 0; f < 120; ++f) {
        PlayerController::playerState = PlayerStates::GettingChased;
        level.Frames(1);
        ASSERT_EQ(PlayerController::playerState, PlayerStates::IDK) << "frame " << f;
    }
    EXPECT_EQ(e.state(), AIStates::Dead);
    EXPECT_FALSE(point->isChosen);
    EXPECT_LT(glm::distance(e.position(), lying), 1e-4f);
}

TEST(AIController, TheEyeIsTheFirstDescendantInDepthFirstOrderNeverTheEnemyItself) {
    Level level;
    GameObject* enemy = level.scene.CreateObject("Enemy");
    enemy->AddComponent<FieldOfView>();
    GameObject* body = level.scene.CreateObject("Body", enemy);
    GameObject* head = level.scene.CreateObject("Head", body);
    head->SetActive(false);
    auto* deep = head->AddComponent<FieldOfView>();
    level.scene.CreateObject("Lamp", enemy)->AddComponent<FieldOfView>();
    level.scene.Enter(*enemy);
    EXPECT_EQ(AIController::FindFieldOfViewInChild(*enemy), deep);
    EXPECT_EQ(AIController::FindFieldOfViewInChild(*head), nullptr);
}

TEST(AIController, WithoutPointsEyePlayerAgentOrAnimatorTheEnemyStaysPut) {
    struct Case {
        const char* what;
        AIStates forced;
        Vec3 at;
        PlayerStates before;  // what the game reports when the state is forced
        AIStates after;       // 150 frames later
        PlayerStates reported;
    };
    const Case cases[] = {
        {"walking to no point",
         AIStates::Patroling,
         {2, 0, 0},
         PlayerStates::GettingChased,
         AIStates::Patroling,
         PlayerStates::GettingChased},
        {"at no point",
         AIStates::DoingSomething,
         {2, 0, 0},
         PlayerStates::GettingChased,
         AIStates::DoingSomething,
         PlayerStates::GettingChased},
        // The chase reports itself, then gives up after 2 s with nothing seen; without a
        // player the search point stays at its default, the origin, 2 units away.
        {"chasing no player",
         AIStates::ChasingPlayer,
         {2, 0, 0},
         PlayerStates::IDK,
         AIStates::LookingLastPlayerPosition,
         PlayerStates::GettingChased},
        {"searching far from the search point",
         AIStates::LookingLastPlayerPosition,
         {2, 0, 0},
         PlayerStates::GettingChased,
         AIStates::LookingLastPlayerPosition,
         PlayerStates::GettingChased},
        // Arrived: the chase is over, and the draw finds no point, so the state stays.
        {"searching at the search point",
         AIStates::LookingLastPlayerPosition,
         {0, 0, 0.3f},
         PlayerStates::GettingChased,
         AIStates::LookingLastPlayerPosition,
         PlayerStates::IDK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        GameObject* sign = level.scene.Spawn("Sign");
        sign->tag = "P1";  // tagged, but not a patrol point
        GameObject* o = level.scene.CreateObject("Enemy");
        o->transform().localPosition = c.at;
        auto* ai = o->AddComponent<AIController>();
        ai->PatrolPointsTag = "P1";
        level.scene.Enter(*o);
        level.Frames(60);
        EXPECT_EQ(ai->states, AIStates::Nothing) << "no point to draw";
        EXPECT_TRUE(ai->patrolPoints.empty());

        ai->states = c.forced;
        PlayerController::playerState = c.before;
        level.Frames(150);
        EXPECT_EQ(ai->states, c.after);
        EXPECT_EQ(PlayerController::playerState, c.reported);
        EXPECT_EQ(o->transform().position(), c.at);
        EXPECT_EQ(ai->LastPlayerPos, Vec3(0, 0, 0));
        EXPECT_FALSE(ai->ChosenPatrolPoint);
    }
}

}  // namespace
