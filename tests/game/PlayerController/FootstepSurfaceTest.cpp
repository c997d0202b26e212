// The footsteps play the set of the ground the player stands on (concrete, wood, grass), the
// running set while running and the walking set softer while crouching, and the feet thud as
// the player jumps and lands; a real capsule walks real floors.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/StepManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::PlayerRig;

// A player whose feet carry every set, each of silent clips named after its set.
struct SurfaceLevel : PlayerRig {
    StepManager* steps = nullptr;
    hf::AudioSource* feet = nullptr;

    SurfaceLevel() {
        // The shared movement flags outlive a case's scene.
        PlayerController::isMoving = PlayerController::isJumping = false;
        PlayerController::isRunning = PlayerController::isCroughing = false;
        PlayerController::canMove = PlayerController::canJump = true;
        PlayerController::CanRun = PlayerController::CanCrough = true;
        engine.trace().KeepInMemory(true);
        hf::GameObject* sounds = scene.CreateObject("Sounds");
        auto* clips = sounds->AddComponent<hf::AudioClips>();
        for (const char* name :
             {"concrete", "wood", "grass", "run-concrete", "run-wood", "run-grass", "jump", "land"})
            clips->clips.push_back({name, hf::AudioClipKind::Silence, "", 0, 0.2f});
        scene.Enter(*sounds);
    }

    // The floor of the rig is concrete; wood and grass lie a centimetre above it along z.
    void Ground(float woodFrom, float grassFrom) {
        const float woodLength = grassFrom - woodFrom;
        Box("Wood", {0, -0.49f, woodFrom + woodLength / 2}, {4, 1, woodLength})
            ->GetComponent<hf::BoxCollider>()
            ->surface = hf::Surface::Wood;
        Box("Grass", {0, -0.49f, grassFrom + 10}, {4, 1, 20})
            ->GetComponent<hf::BoxCollider>()
            ->surface = hf::Surface::Grass;
    }

    void AddFeet(hf::Vec3 at = {0, 1, 0}) {
        AddPlayer(at);
        hf::GameObject* o = scene.Spawn("Feet", player);
        o->transform().localPosition = {0, -1, 0};
        feet = o->AddComponent<hf::AudioSource>();
        feet->volume = 0.8f;
        steps = o->AddComponent<StepManager>();
        steps->Steps = {"concrete"};
        steps->WoodSteps = {"wood"};
        steps->GrassSteps = {"grass"};
        steps->RunSteps = {"run-concrete"};
        steps->WoodRunSteps = {"run-wood"};
        steps->GrassRunSteps = {"run-grass"};
        steps->JumpSound = "jump";
        steps->LandSound = "land";
        Settle();
    }

    // Every clip the feet played, with its frame, in order.
    std::vector<std::pair<int, std::string>> Heard(const char* event = "sound_play") {
        std::vector<std::pair<int, std::string>> heard;
        for (const nlohmann::json& line : engine.trace().lines())
            if (line["event"] == event && line["object"] == "Player/Feet")
                heard.emplace_back(line["frame"].get<int>(), line["clip"].get<std::string>());
        return heard;
    }
};

TEST(FootstepSurface, WalkingFromConcreteOntoWoodAndGrassChangesTheSetAtTheStepOnIt) {
    // Walking at 3 m/s, a step comes every 42 frames (0.7 s), 2.1 m apart: the steps land at
    // about z = 2.1, 4.2, 6.3, 8.4 and 10.5, so the boundaries at 3.15 and 7.35 fall halfway
    // between two steps.
    SurfaceLevel l;
    l.Ground(3.15f, 7.35f);
    l.AddFeet();
    const int start = static_cast<int>(l.engine.time().frame);
    l.input->SetAxis("Vertical", 1);
    l.Frames(5 * 42);

    const std::vector<std::pair<int, std::string>> expected = {{start + 42, "concrete"},
                                                               {start + 84, "wood"},
                                                               {start + 126, "wood"},
                                                               {start + 168, "grass"},
                                                               {start + 210, "grass"}};
    EXPECT_EQ(l.Heard(), expected);
    EXPECT_EQ(l.steps->surface, hf::Surface::Grass);
}

struct Pace {
    const char* what;
    bool run, crouch;
    const char* set;  // every step on wood plays this
    float volume;     // the feet's volume of 0.8, scaled
};

TEST(FootstepSurface, RunningPlaysTheRunSetAndCrouchingTheWalkingSetSofter) {
    const Pace cases[] = {
        {"walking", false, false, "wood", 0.8f},
        {"running", true, false, "run-wood", 0.8f},
        {"crouching", false, true, "wood", 0.4f},
    };
    for (const Pace& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceLevel l;
        l.Ground(-10, 30);  // wood all the way
        l.AddFeet();
        l.input->SetKey(hf::KeyCode::LeftShift, c.run);
        l.input->SetKey(hf::KeyCode::LeftControl, c.crouch);
        l.input->SetAxis("Vertical", 1);
        l.Frames(120);
        const auto heard = l.Heard();
        ASSERT_FALSE(heard.empty());
        for (const auto& [frame, clip] : heard) EXPECT_EQ(clip, c.set) << "frame " << frame;
        EXPECT_FLOAT_EQ(l.feet->volume, c.volume);
    }
}

TEST(FootstepSurface, EmptySetsFallBackToTheWalkingStepsSoOldScenesKeepTheirSteps) {
    SurfaceLevel l;
    l.Ground(-10, 30);
    l.AddFeet();
    l.steps->WoodSteps.clear();
    l.steps->WoodRunSteps.clear();
    l.input->SetKey(hf::KeyCode::LeftShift, true);
    l.input->SetAxis("Vertical", 1);
    l.Frames(120);
    const auto heard = l.Heard();
    ASSERT_FALSE(heard.empty());
    for (const auto& [frame, clip] : heard) EXPECT_EQ(clip, "concrete") << "frame " << frame;
}

struct Airborne {
    const char* what;
    bool ledge;  // starts on a 20 cm ledge and walks off it
    bool jump;
    std::vector<std::pair<int, std::string>> heard;  // frames counted from the first input
};

TEST(FootstepSurface, AJumpThudsOnTheJumpAndTheLandingButAStepDownIsSilent) {
    const Airborne cases[] = {
        // Up at 6 m/s against a gravity of 20: 0.6 s, 36 frames, in the air.
        {"jump", false, true, {{1, "jump"}, {37, "land"}}},
        // Off the ledge the player falls for less than the landing needs.
        {"step down", true, false, {}},
    };
    for (const Airborne& c : cases) {
        SCOPED_TRACE(c.what);
        SurfaceLevel l;
        if (c.ledge) l.Box("Ledge", {0, -0.3f, -5}, {4, 1, 10.4f});
        l.AddFeet(c.ledge ? hf::Vec3{0, 1.2f, 0} : hf::Vec3{0, 1, 0});
        const int start = static_cast<int>(l.engine.time().frame);
        l.input->SetButton("Jump", c.jump);
        l.input->SetAxis("Vertical", c.ledge ? 1.0f : 0.0f);
        l.Frames(1);
        l.input->SetButton("Jump", false);
        l.Frames(60);
        std::vector<std::pair<int, std::string>> heard;
        for (const auto& [frame, clip] : l.Heard("sound_oneshot"))
            heard.emplace_back(frame - start, clip);
        EXPECT_EQ(heard, c.heard);
    }
}

}  // namespace
