// Footsteps, camera sway and the position guard, fed by the player's shared movement flags, and
// the camera bob beside the shake at the strengths the player chose.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/FixPlayerPos.h"
#include "Scripts/PlayerController/MovementEffects.h"
#include "Scripts/PlayerController/Shake/StressReceiver.h"
#include "Scripts/PlayerController/StepManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Store.h"
#include "engine/core/TouchSettings.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// One row of the cadence table: the four movement flags to copy into PlayerController, and the
// step interval they should give.
struct Cadence {
    const char* what;
    bool moving, jumping, running, crouching;
    int frames;  // frames between steps at 60 fps; 0 for none
};

// Runs 600 frames per row and compares the frames on which Feet played a sound with the multiples
// of the row's interval. Walking expects steps on frames 42, 84 and so on up to 588, 14 in all.
// Running while crouching expects 21, so running wins over crouching, and being airborne silences
// the steps even though isMoving is set.
TEST(Footsteps, FollowTheWalkingRunningAndCrouchingCadenceToTheFrame) {
    // 0.35 s, 0.7 s and 0.9 s are 21, 42 and 54 frames of 1/60 s. The timer sums frame times,
    // which land a hair short of round numbers, so each step must still come on the frame
    // that completes its interval, never the one after.
    const Cadence cases[] = {
        {"walking", true, false, false, false, 42},
        {"running", true, false, true, false, 21},
        {"crouching", true, false, false, true, 54},
        {"running while crouching", true, false, true, true, 21},
        {"airborne", true, true, false, false, 0},
        {"standing", false, false, false, false, 0},
    };
    for (const Cadence& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig rig;
        // The lines are read after the run, so keeping them in memory has to be switched on before
        // the first frame.
        rig.engine.trace().KeepInMemory(true);
        hf::GameObject* sounds = rig.scene.CreateObject("Sounds");
        sounds->AddComponent<hf::AudioClips>()->clips = {
            {"step1", hf::AudioClipKind::Silence, "", 0, 0.2f},
            {"step2", hf::AudioClipKind::Silence, "", 0, 0.2f}};
        rig.scene.Enter(*sounds);
        hf::GameObject* feet = rig.scene.Spawn("Feet");
        feet->AddComponent<hf::AudioSource>();
        feet->AddComponent<StepManager>()->Steps = {"step1", "step2"};
        // The flags are static and outlive the rig, so a row sets all four; a value left from the
        // previous row would change the cadence. No player is added here, so the test itself feeds
        // StepManager.
        PlayerController::isMoving = c.moving;
        PlayerController::isJumping = c.jumping;
        PlayerController::isRunning = c.running;
        PlayerController::isCroughing = c.crouching;
        rig.Frames(600);

        std::vector<int> heard;
        for (const nlohmann::json& line : rig.engine.trace().lines()) {
            if (line["event"] != "sound_play" || line["object"] != "Feet") continue;
            heard.push_back(line["frame"].get<int>());
            EXPECT_TRUE(line["clip"] == "step1" || line["clip"] == "step2") << line.dump();
        }
        std::vector<int> expected;
        // The c.frames > 0 test ends the loop for a silent row: with an interval of 0, f would
        // stay 0 and never pass 600. Such a row expects an empty list, so a single step fails it.
        for (int f = c.frames; c.frames > 0 && f <= 600; f += c.frames) expected.push_back(f);
        EXPECT_EQ(heard, expected);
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
    // Standing for 120 frames neither clears nor advances the timer. The tolerance is a little
    // over one frame (1/60 s is about 0.0167), so only the last check fixes the exact frame.
    EXPECT_NEAR(steps->stepTimer, 0.5f, 0.02f);
    PlayerController::isMoving = true;
    rig.Frames(11);
    EXPECT_NEAR(steps->stepTimer, 0.5f + 11 * hf::test::kFrame, 0.02f);
    rig.Frames(1);
    // A step sets the timer to exactly 0, so no remainder is carried into the next interval.
    EXPECT_EQ(steps->stepTimer, 0) << "steps on the 42nd moving frame, when 0.7 s have run";
}

TEST(CameraSway, PitchesWithTheFallAndTiltsWithTheWalk) {
    PlayerRig rig;
    rig.AddPlayer({0, 30, 0});
    auto* sway = rig.holder->AddComponent<MovementEffects>();
    rig.Frames(30);  // falling: the capsule's vertical velocity grows
    const float vy = rig.capsule->velocity().y;
    // Without a real fall both sides of the next check would be near 0, and a sway that did
    // nothing would pass.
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
    // The axis stays at 1 after the controller is disabled, so the held tilt cannot come from the
    // input going away.
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(20);
    rig.controller->enabled = false;
    const hf::Quat held = rig.holder->transform().localRotation;
    const hf::Vec3 vector = sway->MovementVector;
    rig.Frames(20);
    EXPECT_EQ(sway->MovementVector, vector);
    // A quaternion and its negative are the same rotation, hence the absolute dot product. 0.99999
    // allows a turn of about half a degree.
    EXPECT_GT(std::abs(glm::dot(rig.holder->transform().localRotation, held)), 0.99999f);
}

// One frame is enough to reach either offset, so the guard jumps and does not blend. The offsets
// are local to Body, and the first check relies on isCroughing being false at the start.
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
    // The axis is still at 1 during the pause. The camera must keep its displaced position
    // exactly, neither bobbing on nor easing back until UnPause.
    PlayerController::Pause();
    const hf::Vec3 at = rig.cameraObject->transform().localPosition;
    rig.Frames(30);
    EXPECT_EQ(rig.cameraObject->transform().localPosition, at);
    PlayerController::UnPause();
    rig.input->SetAxis("Vertical", 0);
    rig.Frames(120);
    EXPECT_LT(glm::length(rig.cameraObject->transform().localPosition), 1e-3f) << "eases back";
}

// The camera's pose every frame of a walk during which a full shake hits it: the bob and the
// shake each switched on or off.
struct CameraPath {
    std::vector<hf::Vec3> positions;
    std::vector<hf::Quat> rotations;
};

CameraPath WalkThroughAShake(bool bob, bool shake, int bobPercent = 100, int shakePercent = 100) {
    PlayerRig rig;
    // The player's comfort settings, as the menu stores them.
    hf::TouchSettings comfort;
    comfort.headBobPercent = bobPercent;
    comfort.cameraShakePercent = shakePercent;
    comfort.Save(rig.engine.store());
    rig.AddPlayer();
    rig.bob->Enabled = bob;
    auto* receiver = rig.cameraObject->AddComponent<StressReceiver>();
    rig.Frames(10);
    rig.input->SetAxis("Vertical", 1);
    rig.Frames(20);
    if (shake) receiver->InduceStress(1);
    CameraPath path;
    for (int f = 0; f < 90; ++f) {
        rig.Frames(1);
        path.positions.push_back(rig.cameraObject->transform().localPosition);
        path.rotations.push_back(rig.cameraObject->transform().localRotation);
    }
    return path;
}

TEST(CameraBob, AddsUpWithTheShake) {
    // The receiver draws its noise channels the same way in every run, so each run shakes
    // alike; the walk is the same physics each time.
    const CameraPath bobOnly = WalkThroughAShake(true, false);
    const CameraPath shakeOnly = WalkThroughAShake(false, true);
    const CameraPath both = WalkThroughAShake(true, true);
    float largestBob = 0;
    for (std::size_t f = 0; f < both.positions.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f + 1 << " of the shake");
        largestBob = std::max(largestBob, glm::length(bobOnly.positions[f]));
        const hf::Vec3 sum = bobOnly.positions[f] + shakeOnly.positions[f];
        ASSERT_LT(glm::distance(both.positions[f], sum), 1e-5f);
        // The bob only moves the camera, so the rotation with both effects on must match the run
        // with the shake alone.
        ASSERT_GT(std::abs(glm::dot(both.rotations[f], shakeOnly.rotations[f])), 1 - 1e-6f);
    }
    // A bob that never moved would pass the sum check too, with 0 plus the shake equal to the
    // shake.
    EXPECT_GT(largestBob, 0.01f) << "it did bob";
}

// The player's camera-bob and camera-shake settings scale how far each moves the camera: half
// at 50 %, nothing at 0 %, the walk and the shake's timing the same.
TEST(CameraBob, TheBobAndTheShakeFollowThePlayersStrengthSettings) {
    struct Case {
        const char* what;
        bool bob, shake;
    };
    for (const Case& c : {Case{"the bob", true, false}, Case{"the shake", false, true}}) {
        SCOPED_TRACE(c.what);
        const CameraPath full = WalkThroughAShake(c.bob, c.shake);
        const CameraPath half = WalkThroughAShake(c.bob, c.shake, 50, 50);
        const CameraPath none = WalkThroughAShake(c.bob, c.shake, 0, 0);
        float largest = 0;
        for (std::size_t f = 0; f < full.positions.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "frame " << f + 1);
            largest = std::max(largest, glm::length(full.positions[f]));
            ASSERT_LT(glm::distance(half.positions[f], full.positions[f] * 0.5f), 1e-5f);
            ASSERT_LT(glm::length(none.positions[f]), 1e-6f);
            ASSERT_GT(std::abs(glm::dot(none.rotations[f], hf::IdentityQuat())), 1 - 1e-6f);
        }
        EXPECT_GT(largest, 0.01f) << "it did move the camera at full strength";
    }
}

TEST(CameraBob, TheCameraStandsStillTheFrameAShakeEnds) {
    PlayerRig rig;
    rig.AddPlayer();
    auto* receiver = rig.cameraObject->AddComponent<StressReceiver>();
    rig.Frames(10);
    // No movement input is given in this test, so this is the pose the camera must return to once
    // the shake is over.
    const hf::Vec3 rest = rig.cameraObject->transform().localPosition;
    receiver->InduceStress(1);
    ASSERT_GT(rig.Until([&] { return receiver->trauma() == 0; }, 70), 0);
    rig.Frames(1);  // the shake takes its last offset off
    for (int f = 0; f < 30; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f << " after the shake");
        ASSERT_LT(glm::distance(rig.cameraObject->transform().localPosition, rest), 1e-6f);
        rig.Frames(1);
    }
}

}  // namespace
