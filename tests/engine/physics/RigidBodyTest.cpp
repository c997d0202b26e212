// Rigid bodies: falling under gravity onto a floor, impulses, teleports, kinematic bodies.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "app/Services.h"

namespace hf {
namespace {

using physics_test::AddFloor;

constexpr float kStep = 0.02f;  // one physics step per frame

class Bodies : public ::testing::Test {
protected:
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");

    // The collider is added before the body, and the dump check in the first test relies on that
    // order when it picks the body as component 1.
    RigidBody* ball(Vec3 at) {
        GameObject* o = scene.Spawn("Ball");
        o->transform().localPosition = at;
        o->AddComponent<SphereCollider>();
        return o->AddComponent<RigidBody>();
    }
};

TEST_F(Bodies, FallUnderGravityRestOnTheFloorAndTeleport) {
    AddFloor(scene);
    RigidBody* b = ball({0, 5, 0});
    // 25 steps of 0.02 make 0.5 s, so the speed is 9.81 * 0.5 = 4.905 downward. The ball has
    // dropped about 1.2 from y = 5 and is still clear of the floor.
    engine.RunFrames(25, kStep);
    EXPECT_NEAR(b->velocity().y, -9.81f * 0.5f, 0.05f);
    EXPECT_LT(b->position().y, 4);
    // Object 1 is the ball because the floor was spawned first, and element 1 of the velocity is
    // y.
    EXPECT_NEAR(engine.Dump()["objects"][1]["components"][1]["fields"]["velocity"][1].get<float>(),
                b->velocity().y, 1e-4f);

    engine.RunFrames(150, kStep);
    // The floor's top is at y = 0, so a resting ball's centre is one radius, 0.5, above it.
    EXPECT_NEAR(b->position().y, 0.5f, 0.02f) << "resting on the floor";
    EXPECT_NEAR(glm::length(b->velocity()), 0, 0.05f);

    b->setPosition({3, 10, 0});
    engine.Frame(kStep);
    EXPECT_NEAR(b->position().x, 3, 1e-4f);
    EXPECT_GT(b->position().y, 9.9f);
}

TEST_F(Bodies, ImpulseChangesVelocityByOverMass) {
    RigidBody* b = ball({0, 0, 0});
    b->mass = 2;
    b->useGravity = false;
    // The mass has to be set before this call: 4 / 2 gives a speed of 2 at once, and 50 steps of
    // 0.02 then carry the body 2 units.
    b->AddImpulse({4, 0, 0});
    EXPECT_NEAR(b->velocity().x, 2, 1e-4f) << "at once, before any step";
    engine.RunFrames(50, kStep);
    EXPECT_NEAR(b->position().x, 2, 1e-3f);
    EXPECT_NEAR(b->position().y, 0, 1e-4f);
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndPushes) {
    AddFloor(scene);
    RigidBody* lift = ball({0, 5, 0});
    lift->isKinematic = true;
    RigidBody* crate = ball({3, 0.5f, 0});
    engine.RunFrames(25, kStep);
    EXPECT_EQ(lift->position(), Vec3(0, 5, 0)) << "does not fall";

    lift->AddImpulse({100, 0, 0});
    for (int i = 0; i < 50; ++i) {  // sweeps along the floor into the crate
        // Each frame moves the lift 0.1 along x. With radii of 0.5 it meets the crate, which rests
        // at x = 3, when it reaches x = 2, and the last frame puts it at -1 + 0.1 * 49 = 3.9.
        lift->gameObject().transform().localPosition = {-1 + 0.1f * i, 0.5f, 0};
        engine.Frame(kStep);
    }
    EXPECT_GT(crate->position().x, 4) << "pushed away";
    EXPECT_NEAR(lift->position().x, 3.9f, 1e-4f) << "the impulse did nothing";
}

}  // namespace
}  // namespace hf
