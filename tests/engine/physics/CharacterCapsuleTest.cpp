// The character capsule driven like the game's controller: grounded walking, ledges, walls,
// steps, slopes, height changes, crouching under a low ceiling, and a disabled capsule.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "app/Services.h"

namespace hf {
namespace {

using physics_test::AddBox;
using physics_test::AddFloor;
using physics_test::Walker;

// Walks a character capsule over small box levels at 60 frames a second and checks where its feet
// end up and whether it is grounded. A test sets the speed of a Walker on the same object, runs
// frames and reads the capsule's state and the Walker's counts of grounded and airborne frames;
// only the test of a disabled capsule calls Move itself. The object's position is the capsule's
// middle, and the capsule starts 2 m tall, so standing on a floor at 0 puts the object at about y
// = 1. Expected distances follow from speed and time, such as 3 m for 60 frames at 3 m/s.
constexpr float kDt = 1.0f / 60;

// `scene` is a reference and stays on the first scene. Tests that loop over cases make a new scene
// for each and point `player`, `capsule` and `walker` at the objects in it.
class Capsule : public ::testing::Test {
protected:
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    GameObject* player = nullptr;
    CharacterCapsule* capsule = nullptr;
    Walker* walker = nullptr;

    // Standing on the floor: the object's position is the capsule's middle.
    void spawnPlayer(Vec3 feet = {0, 0, 0}) {
        // The 1 added is half the starting height. The capsule is added before the Walker, so it
        // is the object's first component, which the dump check in the first test relies on.
        player = scene.Spawn("Player");
        player->transform().localPosition = feet + Vec3(0, 1, 0);
        capsule = player->AddComponent<CharacterCapsule>();
        walker = player->AddComponent<Walker>();
    }
    // Uses the height as it is now, so the result stays right after the capsule has grown or
    // shrunk.
    Vec3 feet() const { return player->transform().position() - Vec3(0, capsule->height / 2, 0); }
};

TEST_F(Capsule, WalksAFloorGroundedAndFallsOffItsEdge) {
    AddFloor(scene, {0, 0, 0}, {10, 1, 10});  // x and z from -5 to 5
    AddFloor(scene, {0, -3, 0}, {40, 1, 40});
    spawnPlayer();
    walker->speed = {3, 0, 0};
    engine.RunFrames(60, kDt);
    // Leaves two frames for the capsule to settle on the floor.
    EXPECT_GE(walker->groundedFrames, 58);
    EXPECT_NEAR(feet().y, 0, 0.05f);
    EXPECT_NEAR(feet().x, 3, 0.1f);
    EXPECT_NEAR(capsule->velocity().x, 3, 1e-3f);
    EXPECT_TRUE(capsule->isGrounded());
    // The player is object 2 because the two floors were spawned first.
    EXPECT_EQ(engine.Dump()["objects"][2]["components"][0]["fields"]["isGrounded"], true);

    engine.RunFrames(120, kDt);  // past the edge at x = 5
    // The lower floor is 3 m down, so the fall has to last more than a few frames.
    EXPECT_GT(walker->airborneFrames, 5);
    EXPECT_TRUE(capsule->isGrounded()) << "landed below";
    EXPECT_NEAR(feet().y, -3, 0.05f);
}

TEST_F(Capsule, WallBlocksAndTheMoveSlidesAlongIt) {
    AddFloor(scene);
    AddBox(scene, "Wall", {3, 1, 0}, {1, 2, 40});  // its face at x = 2.5
    spawnPlayer();
    walker->speed = {3, 0, 3};
    engine.RunFrames(120, kDt);
    // The capsule's radius of 0.5 m keeps its middle that far from the wall's face at 2.5; the
    // lower bound shows that it did reach the wall.
    EXPECT_LE(feet().x, 2.0f + 1e-3f);
    EXPECT_GT(feet().x, 1.9f);
    // Two seconds at 3 m/s along z, as if the wall were not there.
    EXPECT_NEAR(feet().z, 6, 0.15f) << "the part along the wall is kept";
    EXPECT_TRUE(capsule->isGrounded());
}

// The two ledges lie on either side of the step limit. Unhindered, 90 frames would carry the
// capsule to x = 4.5; stopped, its middle stays a radius short of the ledge at x = 2.
TEST_F(Capsule, StepsUpLowLedgesOnly) {
    struct Case {
        float ledge;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.ledge);
        Scene& s = engine.NewScene("T");
        AddFloor(s);
        AddBox(s, "Ledge", {6, c.ledge / 2, 0}, {8, c.ledge, 8});  // starts at x = 2
        player = s.Spawn("Player");
        player->transform().localPosition = {0, 1, 0};
        capsule = player->AddComponent<CharacterCapsule>();
        walker = player->AddComponent<Walker>();
        walker->speed = {3, 0, 0};
        engine.RunFrames(90, kDt);
        if (c.climbs) {
            EXPECT_NEAR(feet().y, c.ledge, 0.05f);
            EXPECT_GT(feet().x, 3.5f);
            EXPECT_TRUE(capsule->isGrounded());
        } else {
            EXPECT_NEAR(feet().y, 0, 0.05f);
            EXPECT_LT(feet().x, 1.55f);
        }
    }
}

TEST_F(Capsule, ClimbsGentleSlopesNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{30, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        Scene& s = engine.NewScene("T");
        AddFloor(s);
        // A long slab tilted about z, its lower edge buried in the floor near x = 2.
        GameObject* ramp = &AddBox(s, "Ramp", {0, 0, 0}, {20, 1, 10})->gameObject();
        const float a = glm::radians(c.degrees);
        ramp->transform().localRotation = glm::angleAxis(a, Vec3(0, 0, 1));
        // Starts from (2, 0), goes half the length up the slope and half the thickness in beneath
        // it, so the top surface begins at floor level. For 30 degrees the centre is at about
        // (10.91, 4.57).
        ramp->transform().localPosition = {2 + 10 * std::cos(a) + 0.5f * std::sin(a),
                                           10 * std::sin(a) - 0.5f * std::cos(a), 0};
        player = s.Spawn("Player");
        player->transform().localPosition = {0, 1, 0};
        capsule = player->AddComponent<CharacterCapsule>();
        walker = player->AddComponent<Walker>();
        walker->speed = {3, 0, 0};
        engine.RunFrames(120, kDt);
        if (!c.climbs) {
            // A little height is allowed, since the capsule may ride up slightly where it meets
            // the slope.
            EXPECT_LT(feet().y, 0.6f);
            continue;
        }
        EXPECT_GT(feet().y, 1.5f);
        EXPECT_GE(walker->groundedFrames, 115) << "grounded all the way up";
        walker->speed = {-3, 0, 0};
        // Counted afresh for the way down, where a level move would leave the slope in every frame
        // unless the capsule is kept on it.
        walker->groundedFrames = 0;
        engine.RunFrames(60, kDt);
        EXPECT_EQ(walker->groundedFrames, 60) << "and all the way down";
    }
}

// Standing, the 2 m capsule cannot pass under the 1.5 m ceiling; shrunk to 1 m, it can.
TEST_F(Capsule, CrouchesUnderALowCeiling) {
    for (const bool crouched : {false, true}) {
        SCOPED_TRACE(crouched);
        Scene& s = engine.NewScene("T");
        AddFloor(s);
        AddBox(s, "Ceiling", {6, 2, 0}, {8, 1, 8});  // underside at y = 1.5, from x = 2
        player = s.Spawn("Player");
        player->transform().localPosition = {0, 1, 0};
        capsule = player->AddComponent<CharacterCapsule>();
        walker = player->AddComponent<Walker>();
        engine.RunFrames(5, kDt);
        if (crouched)
            for (int i = 0; i < 30; ++i) {  // blended as the game does
                // A blend by a fraction only nears its target, so a little more is taken off each
                // frame and the clamp below ends it at exactly 1.
                capsule->height = Blend(capsule->height, 1.0f, 5 * kDt) - 0.01f;
                if (capsule->height < 1) capsule->height = 1;
                engine.Frame(kDt);
            }
        walker->speed = {3, 0, 0};
        engine.RunFrames(90, kDt);
        if (crouched) {
            EXPECT_GT(player->transform().position().x, 3.5f);
            // Half of the 1 m height, so the feet are back on the floor.
            EXPECT_NEAR(player->transform().position().y, 0.5f, 0.05f)
                << "shrunk about its middle, then settled";
        } else {
            EXPECT_LT(player->transform().position().x, 2.0f);
        }
    }
}

// Crouching and standing up change the height a little every frame; on the ground the feet
// must stay put, or the capsule hangs above the floor and is not grounded for a frame.
TEST_F(Capsule, OnTheGroundAHeightChangeKeepsTheFeetAndInTheAirTheMiddle) {
    AddFloor(scene);
    spawnPlayer();
    engine.RunFrames(5, kDt);
    ASSERT_TRUE(capsule->isGrounded());
    const float rest = player->transform().position().y;  // a skin above the floor
    // Goes down and up again, in steps much larger than a real crouch makes in one frame.
    for (const float height : {1.9f, 1.2f, 1.0f, 1.6f, 2.0f}) {
        SCOPED_TRACE(height);
        capsule->height = height;
        engine.Frame(kDt);
        EXPECT_TRUE(capsule->isGrounded());
        // `rest - 1` is where the feet were at the starting height of 2. At a height of 1.2 the
        // middle must then be 0.4 m lower than at rest.
        EXPECT_NEAR(player->transform().position().y, rest - 1 + height / 2, 1e-5f);
        EXPECT_NEAR(capsule->velocity().y, 0, 1e-3f) << "a height change is not motion";
    }

    // Without gravity or leftover falling speed nothing else moves the capsule, so the height can
    // be compared exactly below.
    walker->verticalSpeed = 0;
    walker->gravity = 0;
    player->transform().setPosition({0, 5, 0});
    engine.RunFrames(2, kDt);
    ASSERT_FALSE(capsule->isGrounded());
    capsule->height = 1;
    engine.RunFrames(2, kDt);
    EXPECT_EQ(player->transform().position().y, 5) << "in the air it shrinks about its middle";
}

TEST_F(Capsule, DisabledItNeitherMovesNorCollidesAndCanBePlacedAnywhere) {
    AddFloor(scene);
    AddBox(scene, "Wall", {3, 1, 0}, {1, 2, 40});
    spawnPlayer();
    engine.RunFrames(3, kDt);
    capsule->SetEnabled(false);
    const Vec3 before = player->transform().position();
    // A disabled capsule ignores the move and reports no velocity.
    capsule->Move({1, 0, 0});
    EXPECT_EQ(player->transform().position(), before);
    EXPECT_EQ(capsule->velocity(), Vec3(0));
    RaycastHit hit;
    // The ray runs along z through the place where the capsule stands, clear of the wall, so it
    // would hit if the capsule still collided.
    EXPECT_FALSE(scene.System<PhysicsWorld>().Raycast({0, 1, -5}, {0, 0, 1}, 10, hit));

    player->transform().setPosition({3, 1, 0});  // inside the wall: allowed while disabled
    engine.RunFrames(3, kDt);
    EXPECT_EQ(player->transform().position(), Vec3(3, 1, 0));

    player->transform().setPosition({-4, 1, 2});
    capsule->SetEnabled(true);
    capsule->Move({0.1f, -0.01f, 0});
    EXPECT_NEAR(player->transform().position().x, -3.9f, 1e-3f) << "starts from the new place";
    // The same kind of ray at the new place hits at once, with no frame run since the capsule was
    // enabled.
    EXPECT_TRUE(scene.System<PhysicsWorld>().Raycast({-4, 1, -5}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.gameObject, player);
}

}  // namespace
}  // namespace hf
