// Footsteps, camera sway and the position guard, fed by the player's shared movement flags.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/FixPlayerPos.h"
#include "Scripts/PlayerController/MovementEffects.h"
#include "Scripts/PlayerController/StepManager.h"
#include "engine/audio/AudioSource.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

struct Cadence {
    const char* what;
    bool moving, jumping, running, crouching;
    float interval;  // seconds between steps; 0 for none
};

TEST(Footsteps, FollowTheWalkingRunningAndCrouchingCadence) {
    const Cadence cases[] = {
        {"walking", true, false, false, false, 0.7f},
        {"running", true, false, true, false, 0.35f},
        {"crouching", true, false, false, true, 0.9f},
        {"airborne", true, true, false, false, 0},
        {"standing", false, false, false, false, 0},
    };
    for (const Cadence& c : cases) {
        PlayerRig rig;
        rig.engine.trace().KeepInMemory(true);
        hf::GameObject* feet = rig.scene.Spawn("Feet");
        auto* source = feet->AddComponent<hf::AudioSource>();
        (void)source;
        auto* steps = feet->AddComponent<StepManager>();
        steps->Steps = {"step1", "step2"};
        PlayerController::isMoving = c.moving;
        PlayerController::isJumping = c.jumping;
        PlayerController::isRunning = c.running;
        PlayerController::isCroughing = c.crouching;
        std::vector<int> at;
        for (int f = 1; f <= 600; ++f) {
            const float before = steps->stepTimer;
            rig.Frames(1);
            if (steps->stepTimer < before) at.push_back(f);
        }
        if (c.interval == 0) {
            EXPECT_TRUE(at.empty()) << c.what;
            continue;
        }
        ASSERT_GE(at.size(), 5u) << c.what;
        // The timer sums frame times, so a step lands on the frame that reaches the interval
        // or, with rounding, the one after.
        const int frames = static_cast<int>(std::lround(c.interval * 60));
        for (std::size_t i = 1; i < at.size(); ++i) {
            EXPECT_GE(at[i] - at[i - 1], frames) << c.what;
            EXPECT_LE(at[i] - at[i - 1], frames + 1) << c.what;
        }
        {
            const std::string clip = source->clip;
            EXPECT_TRUE(clip == "step1" || clip == "step2") << c.what;
        }
    }
}

TEST(Footsteps, TheTimerSurvivesStopsSoTheNextStepComesWhenTheIntervalRunsOut) {
    PlayerRig rig;
    hf::GameObject* feet = rig.scene.Spawn("Feet");
    feet->AddComponent<hf::AudioSource>();
    auto* steps = feet->AddComponent<StepManager>();
    steps->Steps = {"step"};
    PlayerController::isMoving = true;
    rig.Frames(30);  // 0.5 s of a 0.7 s interval
    PlayerController::isMoving = false;
    rig.Frames(120);
    EXPECT_NEAR(steps->stepTimer, 0.5f, 0.02f);
    PlayerController::isMoving = true;
    rig.Frames(11);
    EXPECT_NEAR(steps->stepTimer, 0.5f + 11 * hf::test::kFrame, 0.02f);
    rig.Frames(2);
    EXPECT_LT(steps->stepTimer, 0.05f) << "stepped once the rest of the interval ran";
}

TEST(CameraSway, PitchesWithTheFallAndTiltsWithTheWalk) {
    PlayerRig rig;
    rig.AddPlayer({0, 30, 0});
    auto* sway = rig.holder->AddComponent<MovementEffects>();
    rig.Frames(30);  // falling: the capsule's vertical velocity grows
    const float vy = rig.capsule->velocity().y;
    ASSERT_LT(vy, -5);
    EXPECT_NEAR(sway->MovementVector.x, vy * 0.5f, 0.05f);
    EXPECT_EQ(sway->MovementVector.y, 0);
    rig.Until([&] { return rig.capsule->isGrounded(); });
    rig.input->SetAxis("Horizontal", 1);
    rig.Frames(5);
    EXPECT_NEAR(sway->MovementVector.z, -0.2f * 3, 1e-4) << "strafing right rolls by -0.6";
}

TEST(CameraSway, HoldsItsTiltWhileTheControllerIsDisabled) {
    PlayerRig rig;
    rig.AddPlayer();
    auto* sway = rig.holder->AddComponent<MovementEffects>();
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(20);
    rig.controller->enabled = false;
    const hf::Quat held = rig.holder->transform().localRotation;
    const hf::Vec3 vector = sway->MovementVector;
    rig.Frames(20);
    EXPECT_EQ(sway->MovementVector, vector);
    EXPECT_GT(std::abs(glm::dot(rig.holder->transform().localRotation, held)), 0.99999f);
}

TEST(PositionGuard, SnapsBetweenItsTwoOffsetsWithCrouching) {
    PlayerRig rig;
    hf::GameObject* body = rig.scene.Spawn("Body");
    hf::GameObject* guard = rig.scene.Spawn("Guard", body);
    guard->AddComponent<FixPlayerPos>();
    rig.Frames(1);
    EXPECT_EQ(guard->transform().localPosition, hf::Vec3(0, -1.5f, 0));
    PlayerController::isCroughing = true;
    rig.Frames(1);
    EXPECT_EQ(guard->transform().localPosition, hf::Vec3(0, 0, 0));
}

TEST(CameraBob, LeavesTheCameraAloneWhileSwitchedOff) {
    PlayerRig rig;
    rig.AddPlayer();
    rig.Frames(10);
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(40);
    EXPECT_NE(rig.cameraObject->transform().localPosition, hf::Vec3(0)) << "bobs while walking";
    PlayerController::Pause();
    const hf::Vec3 at = rig.cameraObject->transform().localPosition;
    rig.Frames(30);
    EXPECT_EQ(rig.cameraObject->transform().localPosition, at);
    PlayerController::UnPause();
    rig.input->SetAxis("Vertical", 0);
    rig.Frames(120);
    EXPECT_LT(glm::length(rig.cameraObject->transform().localPosition), 1e-3f) << "eases back";
}

}  // namespace
