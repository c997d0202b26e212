// Removal of characters too far from the player, and removal after a fixed time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WanderLevel.h"

namespace {

using namespace hf;
using wander::Level;

using Despawn = Level;

// Gives the next float above v, the smallest step past a limit that a float can hold. For 150 that
// step is about 0.000015.
float Hair(float v) {
    return std::nextafter(v, std::numeric_limits<float>::infinity());
}

TEST_F(Despawn, ExactlyAtTheDistanceStaysAHairFartherGoes) {
    struct Case {
        const char* what;
        Vec3 offset;  // from the player
        bool removed;
    };
    const Case cases[] = {
        {"along x, at 150", {150, 0, 0}, false},
        {"along x, a hair farther", {Hair(150), 0, 0}, true},
        {"straight up, at 150 (height counts)", {0, 150, 0}, false},
        {"straight up, a hair farther", {0, Hair(150), 0}, true},
        {"diagonal in 3D, at 150", {90, 120, 0}, false},
        {"next to the player", {1, 0, 0}, false},
    };
    // Away from the origin, so a distance measured from the world's centre would fail. The sums 10
    // + 150 and 2 + 150 stay between 128 and 256, where floats have the same spacing as at 150, so
    // the hair is not rounded away.
    const Vec3 at{10, 2, -5};
    Player(at);
    // These references outlive the objects and turn empty on removal, which is what the last loop
    // reads.
    std::vector<Ref<GameObject>> objects;
    for (const Case& c : cases) {
        GameObject* o = Tagged(c.what, "Enemy", at + c.offset);
        o->AddComponent<DestroyDistance>();
        objects.push_back(o);
    }
    // The table is written for 150. With another distance its expectations would mean nothing, so
    // the test stops here.
    ASSERT_EQ(DestroyDistance::destroyDistance, 150);
    engine.Frame(wander::kFrame);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(!objects[i], cases[i].removed) << cases[i].what;
}

TEST_F(Despawn, WithoutAnActivePlayerNothingIsRemoved) {
    // The player exists but is inactive, and must count as absent even though the enemy is 1000
    // away.
    Player({0, 0, 0})->SetActive(false);
    Ref<GameObject> far = Tagged("Far", "Enemy", {1000, 0, 0});
    far->AddComponent<DestroyDistance>();
    Frames(5);
    EXPECT_TRUE(far);
}

TEST_F(Despawn, TimeDestroyerRemovesAfterFourSecondsOfGameTimeAndHoldsWhileTimeStands) {
    Ref<GameObject> spark = scene.Spawn("Spark");
    spark->AddComponent<TimeDestroyer>();
    Frames(120);  // 2 s
    engine.SetTimeScale(0);
    Frames(600);  // 10 s of real time, none of game time
    ASSERT_TRUE(spark);
    engine.SetTimeScale(1);
    Frames(114);  // 3.9 s of game time in all
    ASSERT_TRUE(spark);
    Frames(12);  // 4.1 s
    EXPECT_FALSE(spark);
}

}  // namespace
