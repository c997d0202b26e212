// The eye: range, cone and obstacles, measured exactly at their edges.
#include <gtest/gtest.h>

#include "Scripts/AI/FieldOfView.h"
#include "Scripts/AI/IkMover.h"
#include "app/Services.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::Vec3;

struct Sight {
    const char* what;
    Vec3 target;
    bool seen;
};

TEST(FieldOfView, SeesWithinRangeAndConeAndNotBeyond) {
    // Places a point at an angle from straight ahead, which is +z. For example, at(22, 5) gives x
    // = 1.87 and z = 4.64, still 5 from the eye.
    auto at = [](float degrees, float distance, float height = 0) {
        const float r = glm::radians(degrees);
        return Vec3(std::sin(r) * distance, height, std::cos(r) * distance);
    };
    // The range ends at 10 and the cone's half angle lies between 22 and 23 degrees. The point {0,
    // 6, 3} is only 6.7 away but about 63 degrees up, so the angle alone rules it out. At the eye
    // itself there is no direction to measure, and the target counts as seen.
    const Sight cases[] = {
        {"exactly at range, straight ahead", {0, 0, 10}, true},
        {"a hair beyond range", {0, 0, 10.01f}, false},
        {"22 degrees off", at(22, 5), true},
        {"23 degrees off", at(23, 5), false},
        {"straight ahead but far above: height counts in the angle", {0, 6, 3}, false},
        {"high above and beyond range in 3D", {0, 9, 5}, false},
        {"at the eye itself", {0, 0, 0}, true},
        {"behind", {0, 0, -3}, false},
    };
    for (const Sight& c : cases) {
        hf::AppEngine engine({});
        hf::Scene& scene = engine.NewScene("T");
        hf::GameObject* target = scene.Spawn("Target");
        target->transform().localPosition = c.target;
        auto* eye = scene.Spawn("Eye")->AddComponent<FieldOfView>();
        eye->target = target;
        // Every layer may block, but the test places no obstacle, so range and cone alone decide.
        eye->obstacleMask.bits = ~0u;
        engine.Frame(hf::test::kFrame);
        EXPECT_EQ(eye->Seen, c.seen) << c.what;
    }
}

TEST(FieldOfView, OnlyObstaclesOnMaskedLayersHideTheTarget) {
    for (bool masked : {true, false}) {
        hf::test::PlayerRig rig;
        // The wall stands at z = 5 on layer 7, between the eye at z = 0 and the player at z = 8.
        // The player is straight ahead and within range, so only the wall can hide it.
        rig.Box("Wall", {0, 1, 5}, {4, 4, 0.5f}, 7);
        rig.AddPlayer({0, 1, 8});
        hf::GameObject* eyeObject = rig.scene.Spawn("Eye");
        eyeObject->transform().localPosition = {0, 1, 0};
        auto* eye = eyeObject->AddComponent<FieldOfView>();
        // Bit n of the mask stands for layer n. 1 << 7 includes the wall, while 1 << 0 leaves it
        // out and the eye sees through it.
        eye->obstacleMask.bits = masked ? 1u << 7 : 1u << 0;
        rig.Frames(2);
        EXPECT_EQ(eye->target.get(), rig.player) << "finds the player when left empty";
        EXPECT_EQ(eye->Seen, !masked) << (masked ? "masked wall" : "wall on another layer");
    }
}

TEST(FieldOfView, WithNoPlayerNothingIsSeenAndTheIkFollowsTheEye) {
    hf::AppEngine engine({});
    hf::Scene& scene = engine.NewScene("T");
    auto* eye = scene.Spawn("Eye")->AddComponent<FieldOfView>();
    hf::GameObject* ik = scene.Spawn("Ik");
    auto* mover = scene.Spawn("Body")->AddComponent<IkMover>();
    mover->IkObject = ik;
    mover->CharacterFOV = eye;
    engine.RunFrames(3, hf::test::kFrame);
    EXPECT_FALSE(eye->Seen);
    // The object was active when spawned, so it is the mover that switched it off while the eye
    // saw nothing.
    EXPECT_FALSE(ik->activeSelf());
    hf::GameObject* target = scene.Spawn("Target");
    target->transform().localPosition = {0, 0, 2};
    // Assigned while the scene is running: the eye must take up a target it did not have at start,
    // and the mover must then switch the object back on.
    eye->target = target;
    engine.RunFrames(2, hf::test::kFrame);
    EXPECT_TRUE(eye->Seen);
    EXPECT_TRUE(ik->activeSelf());
}

}  // namespace
