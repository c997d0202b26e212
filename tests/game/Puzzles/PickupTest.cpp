// Carried items through real physics: taken into the hand kinematic and without a collider,
// put down at the drop point by the interact key or a hook and tossed with an impulse of 4, and
// items that miss their body, collider or hand.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "Scripts/Method Invokers/InvokerButton.h"
#include "Scripts/Method Invokers/InvokerTimer.h"
#include "Scripts/Puzzles/Pickup.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::Vec3;
using hf::test::DesignedLevel;
using json = nlohmann::json;

// The default toss point (0, 2.5, 4) minus this point is (0, 1, 2.5), the direction the toss tests
// normalise. Moving it changes their expected velocities.
constexpr Vec3 kDrop{0, 1.5f, 1.5f};
constexpr float kGravity = 9.81f;
// Together with kGravity this predicts one physics step: 9.81 * 0.02 takes 0.1962 m/s off the
// vertical speed. It must match the step the engine uses.
constexpr float kStep = 0.02f;

json At(Vec3 v) {
    return {v.x, v.y, v.z};
}

// Tests set fields by designated initialisers, so the order here matters. A false flag leaves that
// piece out of the level JSON, which lets a test see how Pickup copes without it.
struct ItemSetup {
    float mass = 2;
    Vec3 toss{0, 2.5f, 4};  // the toss point
    bool body = true;
    bool collider = true;
    bool hand = true;
};

// The player's hands, a rig with its hand point, the drop and toss points, and "Crate" lying
// on the floor off to the side.
json ItemLevel(const ItemSetup& s = {}) {
    json crate = json::array();
    if (s.body) crate.push_back({{"type", "RigidBody"}, {"mass", s.mass}});
    if (s.collider) crate.push_back({{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}});
    json pickup = {
        {"type", "Pickup"},
        {"PlayerAnimator", "Hands"},
        {"PickOutTransform", "Toss"},
        {"PickOutTpTransform", "Drop"},
        {"PickOutInvoker", {{{"target", "Counter"}, {"component", "Probe"}, {"call", "Ping"}}}}};
    // With hand false the object Rig/Hand still exists; it is just the Pickup's reference to it
    // that is left out.
    if (s.hand) pickup["Hand"] = "Rig/Hand";
    crate.push_back(pickup);
    // In the world the hand stands at (0.3, 1.5, 0.5), the Rig's height of 1 added to its own
    // offset. The crate's centre is at 0.25, half its 0.5 size, so it starts resting on the floor.
    // Drop and Toss are not children of Rig, so they stay put when a test moves it.
    return json::array(
        {{{"name", "Hands"},
          {"components",
           {{{"type", "Animator"},
             {"states",
              {{{"name", "Idle"}, {"loop", true}},
               {{"name", "ExitHand"}},
               {{"name", "Player_Left_Idle"}, {"loop", true}}}}}}}},
         {{"name", "Rig"},
          {"position", {0, 1, 0}},
          {"children",
           {{{"name", "Hand"}, {"position", {0.3, 0.5, 0.5}}, {"rotation", {0, 30, 0}}}}}},
         {{"name", "Drop"}, {"position", At(kDrop)}},
         {{"name", "Toss"}, {"position", At(s.toss)}},
         {{"name", "Crate"}, {"position", {3, 0.25, 0}}, {"components", crate}}});
}

// The level owns the objects; crate and pickup are plain pointers into it and dangle once the
// crate is destroyed.
struct ItemRig {
    DesignedLevel level;
    hf::GameObject* crate = nullptr;
    Pickup* pickup = nullptr;

    // Objects in `more` join the array before the single Load, so they can refer to the crate by
    // name and be referred to. The ten frames put the level under way before a test acts.
    explicit ItemRig(const ItemSetup& s = {}, json more = json::array()) {
        json objects = ItemLevel(s);
        for (auto& o : more) objects.push_back(o);
        level.Load(objects);
        level.Frames(10);
        crate = level.Find("Crate");
        pickup = crate->GetComponent<Pickup>();
    }
    // Looked up on each call. A test that switched the body or the collider off must not use the
    // matching accessor, as its result is dereferenced directly.
    hf::RigidBody* body() { return crate->GetComponent<hf::RigidBody>(); }
    hf::Collider* collider() { return crate->GetComponent<hf::Collider>(); }
    hf::GameObject* hand() { return level.Find("Rig/Hand"); }
    // The states the hands were asked to play, in order, from frame `from` on.
    std::vector<std::string> HandStates(std::uint64_t from) {
        // An empty string tells Story to leave the line out, so what remains is the played state
        // names in the order they were traced. The frame `from` itself counts.
        return level.Story([from](const json& l) -> std::string {
            if (l["frame"] < from || l["event"] != "anim_play" || l["object"] != "Hands") return "";
            return l["state"];
        });
    }
};

// Compares axis by axis, so a failure names the axis that is off. Callers widen the tolerance
// where a physics step has touched the value.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Pickup, ACarriedItemSitsInTheHandKinematicWithItsColliderOffAndFollowsIt) {
    ItemRig rig;
    rig.pickup->Pick();
    EXPECT_TRUE(rig.pickup->IsPicked);
    EXPECT_TRUE(rig.body()->isKinematic);
    EXPECT_FALSE(rig.collider()->enabled);
    EXPECT_EQ(rig.crate->parent(), rig.hand());
    // The hand's own world position, and below it the hand's 30 degree yaw: the crate takes over
    // both, keeping no offset from where it lay.
    ExpectNear(rig.crate->transform().position(), {0.3f, 1.5f, 0.5f});
    EXPECT_NEAR(rig.crate->transform().eulerAngles().y, 30, 1e-3f);

    // The rig walks off; physics neither drops the item nor leaves it behind.
    for (int i = 1; i <= 30; ++i) {
        // Walks 1.5 m in 30 frames, time enough for gravity or a left-behind body to show as a gap
        // between crate and hand.
        rig.level.Find("Rig")->transform().localPosition.x = i * 0.05f;
        rig.level.Frames(1);
    }
    ExpectNear(rig.crate->transform().position(), rig.hand()->transform().position());
    // Carrying alone must not fire PickOutInvoker; that hook belongs to putting the item down.
    EXPECT_EQ(rig.level.Lines("hook", "object", "Crate").size(), 0u);
}

TEST(Pickup, TheKeyPutsItDownAtTheDropPointAndTossesItWithAnImpulseOfFour) {
    struct Case {
        const char* what;
        float mass;
        Vec3 toss, velocity;  // the velocity right after the toss
    };
    // Toss point minus drop point for the first case. An impulse of 4 on 2 kg gives 4 / 2 = 2 m/s
    // along it.
    const Vec3 up = glm::normalize(Vec3{0, 1, 2.5f});
    // For the half-kilo case the speed is 4 / 0.5 = 8 m/s and the direction (3, 0, 4) / 5, giving
    // (4.8, 0, 6.4). The last two cases cover a direction too short to normalise: a length of 0,
    // and 8e-6, which is under the hundred-thousandth where pushing starts.
    const Case cases[] = {
        {"2 kg toward a point above and ahead", 2, {0, 2.5f, 4}, up * 2.0f},
        {"half a kilo toward a point off to the right",
         0.5f,
         kDrop + Vec3{3, 0, 4},
         {4.8f, 0, 6.4f}},
        {"a toss point at the drop point: no push", 2, kDrop, {0, 0, 0}},
        {"a toss point a hundred-thousandth or less away: no push either",
         2,
         kDrop + Vec3{0, 0, 8e-6f},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemRig rig({.mass = c.mass, .toss = c.toss});
        rig.pickup->Pick();
        // Carried while the rig turns and walks: the toss alone decides the flight.
        for (int i = 1; i <= 20; ++i) {
            // By the end the rig is 1 m ahead and turned 60 degrees. Any speed or heading passed
            // on to the crate would show in the velocity checked below.
            rig.level.Find("Rig")->transform().localPosition.z = i * 0.05f;
            rig.level.Find("Rig")->transform().localRotation = hf::EulerToQuat({0, i * 3.0f, 0});
            rig.level.Frames(1);
        }
        rig.level.Press();
        // Read after Press(), this is the frame that handled the key, so HandStates(pressed)
        // includes the states started by it.
        const auto pressed = rig.level.frame();
        EXPECT_FALSE(rig.pickup->IsPicked);
        EXPECT_EQ(rig.crate->parent(), nullptr);
        ExpectNear(rig.crate->transform().position(), kDrop);
        EXPECT_FALSE(rig.body()->isKinematic);
        EXPECT_TRUE(rig.collider()->enabled);
        // Still the bare toss speed, because no physics step has run since the impulse. Checking
        // later would mix in gravity.
        ExpectNear(rig.body()->velocity(), c.velocity);
        EXPECT_EQ(rig.level.Pings(), 1);
        // Both states are asked for in the same put-down, idle first. The order matters: the later
        // ExitHand is the one left current.
        EXPECT_EQ(rig.HandStates(pressed),
                  (std::vector<std::string>{"Player_Left_Idle", "ExitHand"}));
        EXPECT_EQ(rig.level.Get<hf::Animator>("Hands")->currentState(), "ExitHand");

        // The first physics step after it: gravity takes its share, the item moves on.
        const Vec3 v0 = rig.body()->velocity();
        // A physics step of 0.02 s is longer than a frame of 1/60 s, so some frames contain no
        // step. Waiting for the velocity to change finds the first one.
        ASSERT_GT(rig.level.Until([&] { return rig.body()->velocity() != v0; }, 3), 0);
        const Vec3 v1 = v0 + Vec3{0, -kGravity * kStep, 0};
        ExpectNear(rig.body()->velocity(), v1, 1e-4f);
        // The position moves by the new velocity, after gravity. In the first case the vertical
        // speed drops from 0.743 to 0.547 m/s, so the crate rises about 0.011 m.
        ExpectNear(rig.crate->transform().position(), kDrop + v1 * kStep, 1e-4f);
    }
}

TEST(Pickup, PickingACarriedItemAgainOnlyBringsItBackToTheHand) {
    ItemRig rig;
    rig.pickup->Pick();
    rig.level.Frames(3);
    // Knocks the crate 0.2 below the hand, so the second Pick() has something visible to put
    // right.
    rig.crate->transform().localPosition = {0, -0.2f, 0};
    // No frame runs between this count and the check, so a difference could come just from the
    // second Pick().
    const auto before = rig.level.engine.trace().lines().size();
    rig.pickup->Pick();
    ExpectNear(rig.crate->transform().position(), rig.hand()->transform().position());
    EXPECT_EQ(rig.crate->parent(), rig.hand());
    EXPECT_TRUE(rig.pickup->IsPicked);
    EXPECT_TRUE(rig.body()->isKinematic);
    EXPECT_FALSE(rig.collider()->enabled);
    EXPECT_EQ(rig.level.engine.trace().lines().size(), before) << "nothing a player could see";
}

TEST(Pickup, PuttingDownFromAHookPlaysOnlyTheIdleState) {
    json clock = json::parse(R"([{ "name": "Clock", "components": [
        { "type": "InvokerTimer", "MaxTime": 0.5,
          "OnTimerFinish": [ { "target": "Crate", "component": "Pickup", "call": "PickOut" } ] } ] }])");
    ItemRig rig({}, clock);
    rig.pickup->Pick();
    const auto from = rig.level.frame();
    rig.level.Get<InvokerTimer>("Clock")->StartTimer();
    // Half a second at 60 frames a second is 30 frames.
    EXPECT_EQ(rig.level.Until([&] { return !rig.pickup->IsPicked; }), 30);
    ExpectNear(rig.crate->transform().position(), kDrop);
    rig.level.Frames(10);
    // ExitHand is absent here: it comes with the interact key, not with PickOut called through a
    // hook.
    EXPECT_EQ(rig.HandStates(from), std::vector<std::string>{"Player_Left_Idle"});
    EXPECT_EQ(rig.level.Pings(), 1);
}

TEST(Pickup, TheKeyWithNothingCarriedDoesNothing) {
    ItemRig rig;
    const Vec3 lying = rig.crate->transform().position();
    const auto from = rig.level.frame();
    rig.level.Press();
    rig.level.Frames(10);
    EXPECT_FALSE(rig.pickup->IsPicked);
    ExpectNear(rig.crate->transform().position(), lying, 1e-3f);
    // Press() runs its own frame after `from`, so counting starts at from + 1, the frame that sees
    // the key.
    EXPECT_TRUE(rig.HandStates(from + 1).empty());
    EXPECT_EQ(rig.level.Pings(), 0);
}

TEST(Pickup, OneKeyPressPutsTheItemDownAndPressesTheButtonInSight) {
    json button = json::parse(R"([{ "name": "Button1", "layer": "Key", "position": [0, 1, 3],
        "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 0.1] },
                        { "type": "AudioSource", "clip": "click" },
                        { "type": "InvokerButton", "DelayToInvoke": 0.5 } ] }])");
    ItemRig rig({}, button);
    rig.pickup->Pick();
    rig.level.Frames(3);
    rig.level.Press();
    const auto pressed = rig.level.frame();
    EXPECT_FALSE(rig.pickup->IsPicked);
    const auto clicks = rig.level.Lines("sound_play", "object", "Button1");
    ASSERT_EQ(clicks.size(), 1u);
    // The click sounds in the very frame of the press; DelayToInvoke does not hold it back. The
    // same press has already put the crate down, so neither use swallows the key.
    EXPECT_EQ(clicks[0]["frame"], pressed);
}

TEST(Pickup, AnItemMissingAPieceIsStillCarriedAndSaysSoOnce) {
    {
        SCOPED_TRACE("no body: carried and put down, never tossed");
        ItemRig rig({.body = false});
        rig.pickup->Pick();
        EXPECT_EQ(rig.crate->parent(), rig.hand());
        EXPECT_FALSE(rig.collider()->enabled);
        rig.level.Press();
        ExpectNear(rig.crate->transform().position(), kDrop);
        EXPECT_TRUE(rig.collider()->enabled);
        EXPECT_EQ(rig.level.Pings(), 1);
        // Counted after both Pick() and the put-down, so the message must not come again when the
        // second step finds no body.
        EXPECT_EQ(rig.level.ContentLinesAbout("Crate\", component Pickup: no RigidBody on this object"), 1);
    }
    {
        SCOPED_TRACE("no collider: the body still switches and the toss still flies");
        ItemRig rig({.collider = false});
        rig.pickup->Pick();
        EXPECT_TRUE(rig.body()->isKinematic);
        rig.level.Press();
        EXPECT_FALSE(rig.body()->isKinematic);
        ExpectNear(rig.body()->velocity(), glm::normalize(Vec3{0, 1, 2.5f}) * 2.0f);
        EXPECT_EQ(rig.level.ContentLinesAbout("Crate\", component Pickup: no collider on this object"), 1);
    }
    {
        SCOPED_TRACE("no hand: it stays where it lies, out of physics, until put down");
        ItemRig rig({.hand = false});
        const Vec3 lying = rig.crate->transform().position();
        rig.pickup->Pick();
        // The second call checks two things: the crate still does not move, and the empty field is
        // not reported again.
        rig.pickup->Pick();
        rig.level.Frames(10);
        EXPECT_TRUE(rig.pickup->IsPicked);
        EXPECT_EQ(rig.crate->parent(), nullptr);
        // With its collider off, a body still under gravity would have sunk during the ten frames.
        ExpectNear(rig.crate->transform().position(), lying);
        EXPECT_FALSE(rig.collider()->enabled);
        EXPECT_EQ(rig.level.ContentLinesAbout("Crate\", component Pickup, field \"Hand\": left empty"), 1);
        rig.level.Press();
        ExpectNear(rig.crate->transform().position(), kDrop);
    }
}

TEST(Pickup, AUsedKeyIsRemovedAtTheEndOfTheFrame) {
    ItemRig rig;
    // A Ref turns false when its object is destroyed, which the raw rig.crate cannot show. After
    // the next frame neither rig.crate nor rig.pickup may be used.
    const hf::Ref<hf::GameObject> key = rig.crate;
    rig.pickup->Pick();
    rig.pickup->DestroyKey();
    EXPECT_TRUE(key);
    rig.level.Frames(1);
    EXPECT_FALSE(key);
    // The path shows the crate was still in the hand when it was removed: DestroyKey() does not
    // put it down first.
    EXPECT_EQ(rig.level.Lines("object_removed", "object", "Rig/Hand/Crate").size(), 1u);
}

}  // namespace
