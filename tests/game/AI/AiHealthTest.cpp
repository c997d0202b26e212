// Enemy hits and death: the hit animation, damage from the stored attack power, and the one
// death with its reward, collapse or death animation, and removal 5 seconds later.
#include <gtest/gtest.h>

#include <limits>

#include "Scripts/AI/AiHealth.h"
#include "Scripts/AI/Health.h"
#include "Scripts/Bank/CoinManager.h"
#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/store/SettingsStore.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// An enemy with its meter, animator, a body on itself, an active limb and an inactive spare
// limb; its death hook switches a marker off.
struct EnemyRig : PlayerRig {
    hf::GameObject* enemyObject = nullptr;
    // The test reads this reference as a yes or no: it turns false once the enemy has been
    // removed. The raw pointer above must not be used after that point.
    hf::Ref<hf::GameObject> enemy;
    AiHealth* ai = nullptr;
    Health* meter = nullptr;
    hf::Animator* anim = nullptr;
    hf::RigidBody* body = nullptr;
    hf::RigidBody* limb = nullptr;
    hf::RigidBody* spare = nullptr;
    hf::GameObject* diedMarker = scene.Spawn("DiedMarker");

    // Builds the whole enemy first and enters it into the scene last, so its components come into
    // play with their references already set. One frame then runs before the test takes over.
    explicit EnemyRig(int health, bool canDie = true, bool canRagdoll = true) {
        enemyObject = scene.CreateObject("Enemy");
        enemyObject->tag = "Enemy";
        enemy = enemyObject;
        anim = enemyObject->AddComponent<hf::Animator>();
        anim->states = {{"Idle", 1, true}, {"Hit", 0.25f, false}, {"Die", 1, false}};
        body = enemyObject->AddComponent<hf::RigidBody>();
        limb = scene.CreateObject("Limb", enemyObject)->AddComponent<hf::RigidBody>();
        hf::GameObject* spareObject = scene.CreateObject("Spare", enemyObject);
        spare = spareObject->AddComponent<hf::RigidBody>();
        spareObject->SetActive(false);
        // All three bodies start out held still, so a cleared isKinematic later can only mean that
        // the death let that body go.
        for (hf::RigidBody* b : {body, limb, spare}) {
            b->isKinematic = true;
            b->useGravity = false;
        }
        meter = scene.CreateObject("Meter", enemyObject)->AddComponent<Health>();
        meter->maxHealth = 50;
        // Set apart from the maximum of 50, so a test can choose how close to death the enemy
        // starts.
        meter->currentHealth = health;
        ai = enemyObject->AddComponent<AiHealth>();
        ai->HealthRefernce = meter;
        ai->AiAnimator = anim;
        ai->DieAnimation = "Die";
        ai->PlayerRewardCoin = 250;
        ai->CanDie = canDie;
        ai->CanRagdoll = canRagdoll;
        hf::HookAction off;
        off.object = diedMarker;
        off.objectOp = hf::FindObjectOp("SetActive");
        off.arg = false;
        // The only sign of death the rig relies on: the hook runs, the marker goes inactive, and
        // died() reports the reverse of its active flag. A test can switch the marker on again to
        // see whether the hook runs a second time.
        ai->AfterDie.actions.push_back(off);
        scene.Enter(*enemyObject);
        Frames(1);
    }

    // Hits from a standing pose, so that each hit shows as the "Hit" state.
    void Hit() {
        anim->Play("Idle");
        ai->Hit();
    }
    bool died() const { return !diedMarker->activeSelf(); }
};

TEST(EnemyHit, AKillingHitPaysAtOnceAndTheBodyGoesFiveSecondsLater) {
    EnemyRig rig(30);
    // More than the 30 health left, so the hit kills, and the meter must stop at 0 instead of
    // showing -15.
    rig.engine.store().SetInt("Power", 45);
    // The balance is static and outlives each rig, so a test that checks it sets its own start.
    // Here 100 plus the reward of 250 gives 350.
    CoinManager::Coinbalance = 100;
    rig.Hit();
    EXPECT_EQ(rig.anim->currentState(), "Hit");
    EXPECT_EQ(rig.meter->currentHealth, 0);
    EXPECT_TRUE(rig.died());
    EXPECT_EQ(CoinManager::Coinbalance, 350);
    EXPECT_FALSE(rig.ai->CanDie);

    // Hits while dying still show, and change nothing else.
    rig.diedMarker->SetActive(true);
    // Two seconds at 60 frames per second, which is well inside the 5 seconds before removal.
    rig.Frames(120);
    rig.Hit();
    EXPECT_EQ(rig.anim->currentState(), "Hit");
    EXPECT_FALSE(rig.died());
    EXPECT_EQ(CoinManager::Coinbalance, 350);

    rig.Frames(165);  // 4.75 s since the killing hit
    ASSERT_TRUE(rig.enemy);
    // 120 + 165 + 30 = 315 frames, or 5.25 s after the killing hit. A timer restarted by the
    // second hit would keep the body until 7 s.
    rig.Frames(30);
    EXPECT_FALSE(rig.enemy) << "removed once 5 seconds have passed, not 5 after the last hit";
}

// Every landed hit shows: the hit hook fires on each, the killing one and those on the body.
TEST(EnemyHit, EveryLandedHitFiresTheHitHook) {
    EnemyRig rig(90);
    rig.engine.store().SetInt("Power", 45);
    hf::GameObject* flash = rig.scene.Spawn("Flash");
    hf::HookAction show;
    show.object = flash;
    show.objectOp = hf::FindObjectOp("SetActive");
    show.arg = true;
    rig.ai->OnHit.actions.push_back(show);
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        flash->SetActive(false);
        rig.Hit();
        EXPECT_TRUE(flash->activeSelf());
        EXPECT_EQ(rig.died(), hit >= 2) << "two hits of 45 take 90 off";
    }
}

TEST(EnemyHit, TheRewardStopsAtTheEndsOfTheBalanceInsteadOfWrapping) {
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    struct Case {
        int balance;
        int reward;
        int after;
    };
    const Case cases[] = {
        {100, 250, 350},
        {kMost - 250, 250, kMost},
        {kMost - 249, 250, kMost},
        {kMost, kMost, kMost},
        // A reward set below 0 takes coins, down to the least a balance holds.
        {kLeast + 100, -250, kLeast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " + " << c.reward);
        EnemyRig rig(30);
        rig.engine.store().SetInt("Power", 45);
        rig.ai->PlayerRewardCoin = c.reward;
        CoinManager::Coinbalance = c.balance;
        rig.Hit();
        ASSERT_TRUE(rig.died());
        EXPECT_EQ(CoinManager::Coinbalance, c.after);
    }
}

TEST(EnemyHit, DeathCollapsesOrAnimatesAndLeavesInactiveLimbsAlone) {
    struct Case {
        const char* what;
        bool canRagdoll;
        const char* state;
        bool bodyKinematic;
    };
    const Case cases[] = {
        {"collapse", true, "Hit", false},
        {"death animation", false, "Die", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyRig rig(30, true, c.canRagdoll);
        rig.engine.store().SetInt("Power", 45);
        rig.Hit();
        ASSERT_TRUE(rig.died());
        // No frame runs between the hit and this check. A collapse leaves the hit animation as the
        // current state, while the other death replaces it with "Die" within the same call.
        EXPECT_EQ(rig.anim->currentState(), c.state);
        EXPECT_EQ(rig.body->isKinematic, c.bodyKinematic);
        // The limb sits on a child object, so this shows that the release reaches below the enemy
        // itself.
        EXPECT_EQ(rig.limb->isKinematic, c.bodyKinematic);
        EXPECT_TRUE(rig.spare->isKinematic) << "a limb on an inactive object keeps its mode";
    }
}

// A body that plays its death animation stays in it when struck again before it is removed;
// one that collapses under physics still shows the hit, as before.
TEST(EnemyHit, HitsOnABodyPlayingItsDeathLeaveItDown) {
    struct Case {
        bool canRagdoll;
        const char* afterHit;
    };
    for (const Case c : {Case{false, "Die"}, Case{true, "Hit"}}) {
        SCOPED_TRACE(c.canRagdoll ? "collapse" : "death animation");
        EnemyRig rig(30, true, c.canRagdoll);
        rig.engine.store().SetInt("Power", 45);
        rig.ai->Hit();
        ASSERT_TRUE(rig.died());
        rig.Frames(90);  // 1.5 s: the death state has ended and holds its last pose
        rig.ai->Hit();
        EXPECT_EQ(rig.anim->currentState(), c.afterHit);
        EXPECT_TRUE(rig.enemy);
    }
}

TEST(EnemyHit, AnUnkillableEnemyIsBeatenToZeroAndNeverDies) {
    // The second argument is canDie. Ragdoll stays allowed, so the bodies would be released if a
    // death slipped through.
    EnemyRig rig(30, false);
    rig.engine.store().SetInt("Power", 45);
    CoinManager::Coinbalance = 0;
    rig.Hit();
    // The first hit takes 30 to 0, and this one lands on a meter that is already empty.
    rig.Hit();
    EXPECT_EQ(rig.meter->currentHealth, 0);
    // About 6.7 seconds, longer than the 5 after which a dead enemy would be gone.
    rig.Frames(400);
    EXPECT_TRUE(rig.enemy);
    EXPECT_FALSE(rig.died());
    EXPECT_EQ(CoinManager::Coinbalance, 0);
    EXPECT_TRUE(rig.body->isKinematic);
}

TEST(EnemyHit, WithoutAStoredPowerAHitOnlyShows) {
    // No "Power" is written to this rig's store, so the hit finds no attack power and takes
    // nothing from the 30.
    EnemyRig rig(30);
    rig.Hit();
    EXPECT_EQ(rig.anim->currentState(), "Hit");
    EXPECT_EQ(rig.meter->currentHealth, 30);
}

TEST(EnemyHit, WithoutAMeterOrAnimatorNothingFails) {
    EnemyRig rig(30);
    rig.engine.store().SetInt("Power", 45);
    // Only the link is cut. The meter object stays in the scene, so the test can still read it and
    // see that it kept its 30.
    rig.ai->HealthRefernce = nullptr;
    rig.Hit();
    EXPECT_EQ(rig.anim->currentState(), "Hit");
    EXPECT_EQ(rig.meter->currentHealth, 30);
    EXPECT_FALSE(rig.died());

    rig.ai->HealthRefernce = rig.meter;
    rig.ai->AiAnimator = nullptr;
    // With the meter linked again, 45 against 30 kills. Death therefore does not depend on having
    // an animator to show it.
    rig.ai->Hit();
    EXPECT_TRUE(rig.died());
}

}  // namespace

namespace {

TEST(EnemyHit, ABodyWhoseDeathHookSwitchesItOffIsStillRemoved) {
    EnemyRig rig(10);
    rig.engine.store().SetInt("Power", 45);
    hf::HookAction hide;
    hide.object = rig.enemyObject;
    hide.objectOp = hf::FindObjectOp("SetActive");
    hide.arg = false;
    // Added beside the marker's hook, so this death switches off both the marker and the enemy
    // that owns the running component.
    rig.ai->AfterDie.actions.push_back(hide);
    rig.Hit();
    EXPECT_FALSE(rig.enemyObject->activeSelf());
    // 300 frames make up the 5 seconds, and one more steps past the boundary. The count has to go
    // on although the enemy is inactive.
    rig.Frames(5 * 60 + 1);
    EXPECT_FALSE(rig.enemy) << "removed 5 seconds after the death, though inactive";
}

}  // namespace
