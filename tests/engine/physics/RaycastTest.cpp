// Ray casts and overlap tests: nearest hit, layer masks, triggers, children, rays from inside.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "app/Services.h"

namespace hf {
namespace {

using physics_test::AddBox;

// Along +z from (0, 1, 0): a trigger, a layer-2 block, a near wall, a far wall on layer 4,
// and a cabinet whose door (a child on layer 5) carries the collider.
class Raycasts : public ::testing::Test {
protected:
    // The scene and world below are references into this engine, so it has to be declared before
    // them.
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
    PhysicsWorld& world = scene.System<PhysicsWorld>();
    GameObject* door = nullptr;

    void SetUp() override {
        // The boxes are 1 m deep along the ray, so each is hit half a metre before its centre:
        // Trigger at 1.5, Block2 at 2.5, Near at 4.5 and Far at 7.5.
        AddBox(scene, "Trigger", {0, 1, 2}, {1, 1, 1})->isTrigger = true;
        AddBox(scene, "Block2", {0, 1, 3}, {1, 1, 1})->gameObject().layer = Layers::kIgnoreRaycast;
        AddBox(scene, "Near", {0, 1, 5}, {1, 1, 1});
        AddBox(scene, "Far", {0, 1, 8}, {1, 1, 1})->gameObject().layer = 4;
        GameObject* cabinet = scene.Spawn("Cabinet");
        cabinet->transform().localPosition = {0, 1, 12};
        // The door sits at its parent's origin, so its centre is at z = 12 in the world and its
        // front at 11.5.
        door = &AddBox(scene, "Door", {0, 0, 0}, {2, 2, 1}, cabinet)->gameObject();
        door->layer = 5;
        // One frame lets the physics world take in the new colliders before the first query.
        engine.Frame(1.0f / 60);
    }
    // The setting is global, so it is put back lest one test's choice reach the next.
    void TearDown() override { PhysicsSettings::queriesHitTriggers = false; }
};

TEST_F(Raycasts, NearestHitFollowsMasksAndTriggerSettings) {
    // `globalTriggers` is the value given to the global setting for the case, and `q` is what the
    // call itself asks for. The setting counts only where `q` is UseGlobal.
    struct Case {
        const char* what;
        Vec3 origin;
        std::uint32_t mask;
        TriggerInteraction q;
        bool globalTriggers;
        const char* expected;
        float distance;
    };
    const Case cases[] = {
        {"default: trigger and layer 2 skipped",
         {0, 1, 0},
         Layers::kDefaultRaycastMask,
         TriggerInteraction::UseGlobal,
         false,
         "Near",
         4.5f},
        {"every layer", {0, 1, 0}, ~0u, TriggerInteraction::UseGlobal, false, "Block2", 2.5f},
        {"triggers asked for", {0, 1, 0}, ~0u, TriggerInteraction::Collide, false, "Trigger", 1.5f},
        {"triggers by the setting",
         {0, 1, 0},
         ~0u,
         TriggerInteraction::UseGlobal,
         true,
         "Trigger",
         1.5f},
        {"setting overruled", {0, 1, 0}, ~0u, TriggerInteraction::Ignore, true, "Block2", 2.5f},
        {"layer 4 only", {0, 1, 0}, 1u << 4, TriggerInteraction::UseGlobal, false, "Far", 7.5f},
        {"the child's own object",
         {0, 1, 0},
         1u << 5,
         TriggerInteraction::UseGlobal,
         false,
         "Door",
         11.5f},
        {"starting inside a box",
         {0, 1, 5},
         Layers::kDefaultRaycastMask,
         TriggerInteraction::UseGlobal,
         false,
         "Far",
         2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so no case depends on the one before.
        PhysicsSettings::queriesHitTriggers = c.globalTriggers;
        RaycastHit hit;
        // The direction has length 2 on purpose. Distances must still come out in metres, 4.5 to
        // Near and not 2.25, so the cast may not rely on a unit vector.
        ASSERT_TRUE(world.Raycast(c.origin, {0, 0, 2}, 100, hit, c.mask, c.q));
        EXPECT_EQ(hit.gameObject->name, c.expected);
        // The hit names the object that carries the collider, here the door and not the cabinet
        // above it.
        EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
        // The face turned toward the ray has its normal along -z. The ray that starts inside Near
        // passes out of it without a hit and meets the front of Far, 2.5 m on.
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    }
}

TEST_F(Raycasts, ShortZeroAndMissingRaysHitNothing) {
    RaycastHit hit;
    // Near's front is 4.5 m away, 10 cm beyond this ray's end.
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, 4.4f, hit)) << "stops short of Near";
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 0}, 100, hit)) << "no direction";
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, 1}, 0, hit)) << "no length";
    EXPECT_FALSE(world.Raycast({0, 1, 0}, {0, 0, -1}, 100, hit)) << "nothing behind";
    // After four misses the hit still holds no collider, so a caller can tell a miss from the
    // result too.
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, hit)) << "the current scene's world";
    EXPECT_EQ(hit.gameObject->name, "Near");
}

TEST_F(Raycasts, DisabledMovedAndRemovedCollidersAreSeenAsTheyAre) {
    GameObject* near = scene.FindByPath("Near");
    RaycastHit hit;
    // No frame runs between this and the cast: a disabled collider is out of the queries at once.
    near->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject->name, "Far");

    near->GetComponent<BoxCollider>()->SetEnabled(true);
    near->transform().localPosition = {0, 1, 6};  // a static collider moved: seen after a step
    engine.Frame(0.02f);
    ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    // The box is now centred at z = 6, so its front is at 5.5.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);

    // Removal, too, shows in the very next cast without a frame.
    scene.RemoveNow(*near);
    ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.gameObject->name, "Far");
}

// Colliders riding on kinematic bodies beside the ray's path: "Cart" on the default layer and
// "Crate" on the ignore-raycast layer. A script moves the cart into the path between two rays of
// one frame; each ray looks again only at the moving colliders its mask could hit.
TEST_F(Raycasts, RaysFollowMovingCollidersTheyCouldHitAndOnlyThose) {
    // The kinematic body is what makes these moving colliders; the boxes of SetUp have none and
    // are not counted as such.
    auto addCart = [&](const char* name, Vec3 at, int layer) {
        BoxCollider* box = AddBox(scene, name, at, {1, 1, 1});
        box->gameObject().layer = layer;
        box->gameObject().AddComponent<RigidBody>()->isKinematic = true;
        return &box->gameObject();
    };
    // At x = 4 and -4 with a width of 1 m, both are well clear of the ray along x = 0.
    GameObject* cart = addCart("Cart", {4, 1, 3.5f}, Layers::kDefault);
    addCart("Crate", {-4, 1, 3.5f}, Layers::kIgnoreRaycast);
    engine.Frame(1.0f / 60);
    const std::uint64_t frame = engine.time().frame;

    struct Case {
        const char* what;
        std::uint32_t mask;
        const char* expected;
        float distance;
        // A moving collider counts when its layer is in the ray's mask, whether or not the ray
        // ends up hitting it. The default mask takes in the cart and leaves out the crate, which
        // makes 1.
        std::uint64_t checks;  // moving colliders looked at again by this ray
    };
    const Case before[] = {
        {"default mask: the cart is looked at", Layers::kDefaultRaycastMask, "Near", 4.5f, 1},
        {"layer 4 only: neither", 1u << 4, "Far", 7.5f, 0},
        {"ignore-raycast only: the crate", 1u << Layers::kIgnoreRaycast, "Block2", 2.5f, 1},
    };
    auto cast = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        // The counter is a running total, so one ray's share is the difference taken around the
        // cast.
        const std::uint64_t checks = world.rayMoverChecks();
        RaycastHit hit;
        ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, 100, hit, c.mask));
        EXPECT_EQ(hit.gameObject->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_EQ(world.rayMoverChecks() - checks, c.checks);
    };
    for (const Case& c : before) cast(c);

    // The cart's front is now at z = 3, ahead of Near at 4.5. Block2 begins at 2.5 but is on the
    // layer the default mask skips, so the cart is the nearest hit. No frame is run, so the ray
    // has to pick up the new transform itself.
    cart->transform().localPosition = {0, 1, 3.5f};  // by a script, between two rays
    cast({"the moved cart is hit", Layers::kDefaultRaycastMask, "Cart", 3.0f, 1});
    cast({"the cart is not on layer 4", 1u << 4, "Far", 7.5f, 0});
    EXPECT_EQ(engine.time().frame, frame) << "every ray above was cast in one frame";
}

TEST_F(Raycasts, OverlapSphereListsTouchingColliders) {
    // Keeps the order of the result, so the comparisons below check the order as well as the
    // contents.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject().name);
        return out;
    };
    // The sphere spans z = 1.9 to 3.1. It touches Trigger, which ends at 2.5, and Block2, which
    // begins there, but not Near at 4.5. Block2 is found without a mask being given, so the
    // default here takes in the ignore-raycast layer.
    EXPECT_EQ(names(world.OverlapSphere({0, 1, 2.5f}, 0.6f)), std::vector<std::string>{"Block2"})
        << "the trigger is skipped by default";
    EXPECT_EQ(names(world.OverlapSphere({0, 1, 2.5f}, 0.6f, ~0u, TriggerInteraction::Collide)),
              (std::vector<std::string>{"Trigger", "Block2"}));
    // Far is the one box on layer 4, and it begins at z = 7.5.
    EXPECT_TRUE(world.OverlapSphere({0, 1, 2.5f}, 0.6f, 1u << 4).empty());
}

}  // namespace
}  // namespace hf
