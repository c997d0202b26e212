// The first-person controller on a real capsule: jumping, running, looking, crouching, falling,
// what freezing the player does to the volumes it stands in, and the level's sound coming in.
#include <gtest/gtest.h>

#include "Scripts/AI/Health.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "engine/core/Store.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::KeyCode;
using hf::test::PlayerRig;

// Holding the crouch key from standing for `frames` frames of `dt`, every frame crouching: the
// height and walking speed the controller's blends must reach.
struct Crouched {
    float height = 2;
    float speed = 3;
};
Crouched CrouchedAfter(int frames, float dt) {
    Crouched c;
    for (int i = 0; i < frames; ++i) {
        c.height = hf::Blend(c.height, 1.0f, 5 * dt);
        c.speed = hf::Blend(c.speed, 1.0f, 6 * dt);
    }
    return c;
}

// A level starts silent and, 2 s of game time in (the 120th frame at 60 a second), plays at the
// volume the player chose in the menu; full volume before the menu ever stored one.
TEST(PlayerController, TheLevelComesInAtTheVolumeThePlayerChose) {
    struct Case {
        const char* what;
        bool menuRan;  // "First Time" is 1
        float stored;  // "AudioListener"
        float volume;
    };
    for (const Case& c :
         {Case{"a quieter volume", true, 0.35f, 0.35f}, Case{"a muted player", true, 0, 0},
          Case{"a store the menu never saw", false, 0, 1}}) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        if (c.menuRan) rig.engine.store().SetInt("First Time", 1);
        rig.engine.store().SetFloat("AudioListener", c.stored);
        rig.AddPlayer();
        EXPECT_EQ(rig.engine.masterVolume(), 0);
        rig.Frames(119);
        EXPECT_EQ(rig.engine.masterVolume(), 0);
        rig.Frames(1);
        EXPECT_FLOAT_EQ(rig.engine.masterVolume(), c.volume);
    }
}

TEST(PlayerController, HeldJumpJumpsAgainHalfASecondAfterEachLanding) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetButton("Jump", true);
    std::vector<int> jumps, landings;
    bool air = false;
    for (int f = 1; f <= 360; ++f) {
        const bool wasJumpOnce = rig.controller->JumpOnce;
        rig.Frames(1);
        if (!wasJumpOnce && rig.controller->JumpOnce) jumps.push_back(f);
        if (air && rig.capsule->isGrounded()) landings.push_back(f);
        air = !rig.capsule->isGrounded();
    }
    ASSERT_GE(jumps.size(), 3u);
    ASSERT_GE(landings.size(), 2u);
    for (std::size_t i = 0; i + 1 < jumps.size() && i < landings.size(); ++i) {
        // Landing is seen by the controller in the frame after the move that landed; the delay
        // starts there and runs 30 frames.
        const int gap = jumps[i + 1] - landings[i];
        EXPECT_GE(gap, 30) << "jump " << i + 1;
        EXPECT_LE(gap, 32) << "jump " << i + 1;
    }
}

TEST(PlayerController, RunningStartsTheFrameAfterMovementAndBlendsUp) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetKey(KeyCode::LeftShift, true);
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(1);
    EXPECT_FALSE(PlayerController::isRunning) << "the gate reads last frame's isMoving";
    EXPECT_TRUE(PlayerController::isMoving);
    EXPECT_FLOAT_EQ(rig.controller->vertical, 3);
    rig.Frames(1);
    EXPECT_TRUE(PlayerController::isRunning);
    EXPECT_FLOAT_EQ(rig.controller->vertical, 3) << "the first running frame still uses 3";
    EXPECT_NEAR(rig.controller->RunningValue, 3.0333f, 1e-3);
}

TEST(PlayerController, WithoutRunPermissionTheRunKeyWalksAndTheViewNarrowsBack) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetKey(KeyCode::LeftShift, true);
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(60);
    EXPECT_GT(rig.camera->fieldOfView, 62);
    PlayerController::CanRun = false;
    rig.Frames(120);
    EXPECT_FALSE(PlayerController::isRunning);
    EXPECT_FLOAT_EQ(rig.controller->vertical, 3);
    EXPECT_NEAR(rig.camera->fieldOfView, 60, 0.1);
}

TEST(PlayerController, PitchStopsAtTheLimitWhateverTheInput) {
    PlayerRig rig;
    rig.AddPlayer();
    for (float look : {-500.0f, 500.0f}) {
        rig.input->SetAxis("Mouse Y", look);
        rig.Frames(2);
        EXPECT_FLOAT_EQ(std::abs(rig.controller->rotationX), 80) << look;
        const float pitch = rig.holder->transform().localEulerAngles().x;
        EXPECT_NEAR(hf::WrapAngle360(pitch + 180) - 180, rig.controller->rotationX, 1e-3);
    }
}

TEST(PlayerController, MovementInputIsIgnoredWhileMovementIsNotAllowed) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(2);
    PlayerController::canMove = false;
    rig.Frames(1);
    EXPECT_EQ(rig.controller->vertical, 0);
    EXPECT_FALSE(PlayerController::isMoving);
}

TEST(PlayerController, StaysCrouchedUnderALowCeilingUntilTheWayUpIsClear) {
    PlayerRig rig;
    // A slab whose underside is 1.7 above the floor, ending at z 6.
    rig.Box("Ceiling", {0, 2.2f, 3}, {4, 1, 6});
    rig.AddPlayer({0, 1, -3});
    rig.Settle();
    rig.input->SetKey(KeyCode::LeftControl, true);
    rig.Frames(90);
    EXPECT_TRUE(PlayerController::isCroughing);
    EXPECT_LT(rig.capsule->height, 1.1f);
    rig.input->SetAxis("Vertical", 1);
    rig.Until([&] { return rig.player->transform().position().z > 2; });
    rig.input->SetAxis("Vertical", 0);
    rig.input->SetKey(KeyCode::LeftControl, false);
    rig.Frames(60);
    EXPECT_TRUE(PlayerController::isCroughing) << "the headroom ray is blocked";
    EXPECT_FALSE(PlayerController::canJump);
    EXPECT_LT(rig.controller->WalkingValue, 1.1f);
    rig.input->SetAxis("Vertical", 1);
    rig.Until([&] { return !PlayerController::isCroughing; });
    EXPECT_GT(rig.player->transform().position().z, 6 - 0.6f) << "stood up once clear of the slab";
}

// The frame time decides how many physics steps fall between the controller's moves (one or
// two at 1/30 s, at most one at 1/60 s); crouching must not depend on it. One process per frame
// time, since the movement flags are class-wide.
class Crouch : public ::testing::TestWithParam<int> {
protected:
    float dt() const { return 1.0f / static_cast<float>(GetParam()); }
};

TEST_P(Crouch, GoesAllTheWayDownUnderARoofTooLowToStandUpUnder) {
    PlayerRig rig;
    // Its underside 2.3 above the floor: room to stand, none for the headroom ray.
    rig.Box("Roof", {0, 2.8f, 0}, {6, 1, 6});
    rig.AddPlayer();
    rig.engine.RunFrames(20, dt());
    ASSERT_TRUE(rig.capsule->isGrounded());
    const float feet = rig.player->transform().position().y - rig.capsule->height / 2;
    rig.input->SetKey(KeyCode::LeftControl, true);
    const int frames = 2 * GetParam();
    for (int f = 1; f <= frames; ++f) {
        rig.engine.Frame(dt());
        ASSERT_TRUE(PlayerController::isCroughing) << "frame " << f;
        ASSERT_TRUE(rig.capsule->isGrounded()) << "frame " << f;
    }
    const Crouched want = CrouchedAfter(frames, dt());
    EXPECT_EQ(rig.capsule->height, want.height);
    EXPECT_EQ(rig.controller->WalkingValue, want.speed);
    EXPECT_NEAR(rig.capsule->height, 1, 1e-3);
    EXPECT_NEAR(rig.player->transform().position().y - rig.capsule->height / 2, feet, 1e-4f)
        << "the feet stay on the floor";

    rig.input->SetKey(KeyCode::LeftControl, false);
    rig.engine.RunFrames(30, dt());
    EXPECT_TRUE(PlayerController::isCroughing) << "the roof blocks the headroom ray";
    EXPECT_EQ(rig.capsule->height, want.height);
    EXPECT_EQ(rig.controller->WalkingValue, want.speed);
}

TEST_P(Crouch, AHeldKeyKeepsThePlayerCrouchedEveryFrameInTheOpen) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.engine.RunFrames(20, dt());
    const float feet = rig.player->transform().position().y - rig.capsule->height / 2;
    const float eye = rig.camera->transform().position().y;
    rig.input->SetKey(KeyCode::LeftControl, true);
    for (int f = 1; f <= 3 * GetParam() / 2; ++f) {
        // Standing still while going down, then walking to and fro.
        rig.input->SetAxis("Vertical", f <= GetParam() ? 0.0f : f % 20 < 10 ? 1.0f : -1.0f);
        // The object follows a height change when physics next picks it up (early in the
        // next frame), so the position after a frame goes with the height it started with.
        const float height = rig.capsule->height;
        rig.engine.Frame(dt());
        ASSERT_TRUE(PlayerController::isCroughing) << "frame " << f;
        ASSERT_TRUE(PlayerController::CanCrough) << "frame " << f;
        EXPECT_NEAR(rig.player->transform().position().y - height / 2, feet, 1e-4f)
            << "frame " << f;
    }
    EXPECT_LT(rig.camera->transform().position().y, eye - 0.45f) << "the top came down";
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, Crouch, ::testing::Values(60, 30));

// Menus, cutscenes and checkpoints freeze the player where it stands: an enemy's attack volume
// strikes once per entry, not once per pause.
TEST(PlayerController, PausingInsideAnAttackVolumeDoesNotStrikeAgain) {
    PlayerRig rig;
    hf::GameObject* meterObject = rig.scene.CreateObject("PlayerHealth");
    meterObject->tag = "Health";
    Health* meter = meterObject->AddComponent<Health>();
    meter->maxHealth = meter->currentHealth = 100;
    rig.scene.Enter(*meterObject);
    for (const float x : {0.0f, 10.0f}) {
        hf::GameObject* attack = rig.Box("Attack", {x, 1, 0}, {3, 3, 3});
        attack->GetComponent<hf::BoxCollider>()->isTrigger = true;
        attack->AddComponent<NPCAttack>()->AttackSize = 10;
    }
    rig.AddPlayer();
    rig.Settle();
    ASSERT_EQ(meter->currentHealth, 90);
    for (int cycle = 0; cycle < 3; ++cycle) {
        PlayerController::Pause();
        rig.Frames(10);
        PlayerController::UnPause();
        rig.Frames(10);
    }
    EXPECT_EQ(meter->currentHealth, 90) << "standing inside does no further damage";

    // A checkpoint puts the frozen player into the other volume: one strike, once released.
    PlayerController::Pause();
    rig.player->transform().setPosition({10, 1, 0});
    rig.Frames(10);
    EXPECT_EQ(meter->currentHealth, 90);
    PlayerController::UnPause();
    rig.Frames(2);
    EXPECT_EQ(meter->currentHealth, 80);
    rig.Frames(30);
    EXPECT_EQ(meter->currentHealth, 80);
}

TEST(PlayerController, WalkingOffALedgeFallsFromTheLandingsVerticalSpeed) {
    PlayerRig rig;
    rig.AddPlayer({19, 1, 0});
    rig.Settle();
    const float landing = rig.controller->moveDirection.y;
    ASSERT_LT(landing, 0) << "the landing speed is kept while on the ground";
    rig.input->SetAxis("Horizontal", 1);
    ASSERT_GT(rig.Until([&] { return !rig.capsule->isGrounded(); }), 0);
    // The first airborne frame subtracts one frame of gravity from the kept speed.
    rig.Frames(1);
    EXPECT_NEAR(rig.controller->moveDirection.y, landing - 20 * hf::test::kFrame, 1e-4);
}

TEST(PlayerController, APausedCrouchStandsUpAndAHeldKeyCrouchesAgainAfterUnPause) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Settle();
    rig.input->SetKey(KeyCode::LeftControl, true);
    rig.Frames(30);
    ASSERT_TRUE(PlayerController::isCroughing);
    PlayerController::Pause();
    rig.Frames(5);
    EXPECT_FALSE(PlayerController::isCroughing);
    PlayerController::UnPause();
    rig.Frames(5);
    EXPECT_TRUE(PlayerController::isCroughing);
}

}  // namespace
