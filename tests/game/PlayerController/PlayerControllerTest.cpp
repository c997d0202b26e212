// The first-person controller on a real capsule: jumping, running, looking, crouching, falling,
// and what freezing the player does to the volumes it stands in.
#include <gtest/gtest.h>

#include "Scripts/AI/Health.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::KeyCode;
using hf::test::PlayerRig;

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
