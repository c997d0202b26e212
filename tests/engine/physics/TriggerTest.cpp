// Trigger volumes: enter / stay / leave on physics steps to both sides, leaves when a collider
// goes away while inside, the capsule taking part (and keeping its volumes while switched off),
// static pieces and solids staying quiet.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "app/Services.h"

namespace hf {
namespace {

using physics_test::AddBox;
using Lines = std::vector<std::string>;

// Writes "<own object> enter|stay|leave <other object>" to the fixture's journal.
Lines* gJournal = nullptr;
// Records what the physics world tells an object. It reaches the journal through a global because
// AddComponent creates it without arguments, so gJournal has to be set while contacts can be
// reported, as the fixture does from SetUp to TearDown.
class Listener : public Component {
    HF_COMPONENT(Listener)
public:
    static void Describe(TypeBuilder<Listener>&) {}
    void OnTriggerEnter(Collider& other) override { note("enter", other); }
    void OnTriggerStay(Collider& other) override { note("stay", other); }
    void OnTriggerLeave(Collider& other) override { note("leave", other); }
    void note(const char* what, Collider& other) {
        gJournal->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
};
HF_DEFINE_COMPONENT(Listener, ::hf::Component)

constexpr float kStep = 0.02f;  // one physics step per frame

// A trigger zone at the origin and a visitor (a kinematic body) waiting outside it.
struct Room {
    Engine& engine;
    Scene& scene;
    GameObject* zone = nullptr;
    GameObject* visitor = nullptr;
    // Makes a scene of its own, so a test can build one room after another on the same engine. The
    // zone has no body, which makes it a static trigger. It spans -1 to 1, well clear of the
    // visitor at x = -5.
    explicit Room(Engine& e) : engine(e), scene(e.NewScene("T")) {
        zone = &AddBox(scene, "Zone", {0, 0, 0}, {2, 2, 2})->gameObject();
        zone->GetComponent<BoxCollider>()->isTrigger = true;
        zone->AddComponent<Listener>();
        visitor = scene.Spawn("Visitor");
        visitor->transform().localPosition = {-5, 0, 0};
        visitor->AddComponent<SphereCollider>();
        // Kinematic, so nothing but the tests' writes to its transform moves it.
        visitor->AddComponent<RigidBody>()->isKinematic = true;
        visitor->AddComponent<Listener>();
        // Both colliders are taken in while apart, so moving the visitor later is what causes the
        // first contact.
        engine.Frame(kStep);
    }
};

class Triggers : public ::testing::Test {
protected:
    AppEngine engine{EngineConfig{}};
    Lines journal;

    void SetUp() override {
        gJournal = &journal;
        engine.trace().KeepInMemory(true);
    }
    void TearDown() override { gJournal = nullptr; }
    // Hands over the lines and leaves the journal empty, so each check sees what was written since
    // the last one.
    Lines take() { return std::exchange(journal, {}); }
    // Brings the visitor inside and consumes the enter lines. The zone is told first, then the
    // visitor. A failed ASSERT ends this method but not the test that called it.
    void enter(Room& room) {
        room.visitor->transform().localPosition = {0.5f, 0, 0};
        engine.Frame(kStep);
        ASSERT_EQ(take(), Lines({"Zone enter Visitor", "Visitor enter Zone"}));
    }
    // Unlike take, this empties nothing: it lists the enters and leaves of the whole test so far,
    // across rooms, with the trigger named first.
    Lines traced() {
        Lines out;
        for (const auto& l : engine.trace().lines())
            if (l["event"] == "trigger_enter" || l["event"] == "trigger_leave")
                out.push_back(l["event"].get<std::string>() + " " +
                              l["trigger"].get<std::string>() + " " +
                              l["other"].get<std::string>());
        return out;
    }
};

TEST_F(Triggers, EnterStayLeaveReachBothSidesOnSteps) {
    Room room(engine);
    EXPECT_TRUE(take().empty());
    enter(room);
    // Two frames are two steps, and each step tells both sides once, which makes four lines.
    engine.RunFrames(2, kStep);
    EXPECT_EQ(take(), Lines({"Zone stay Visitor", "Visitor stay Zone", "Zone stay Visitor",
                             "Visitor stay Zone"}));
    const auto dump = engine.Dump()["engine"]["physics"]["triggerContacts"];
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["trigger"], "Zone");

    room.visitor->transform().localPosition = {5, 0, 0};
    // 5 ms is a quarter of a step. The visitor is already outside, but contacts are compared on
    // steps, so the news waits for the next frame.
    engine.Frame(1.0f / 200);  // no step is due yet: nothing is reported between steps
    EXPECT_TRUE(take().empty());
    engine.Frame(kStep);
    EXPECT_EQ(take(), Lines({"Zone leave Visitor", "Visitor leave Zone"}));
    // The leave is told once; the step after it is silent.
    engine.Frame(kStep);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(traced(), Lines({"trigger_enter Zone Visitor", "trigger_leave Zone Visitor"}))
        << "stays are not traced";
}

// Bodies as the guards are: a solid walker, a trigger hand on a body of its own touching it
// (registered after it), and a solid crate far off. Only the hand searches the broadphase while
// the world holds no static trigger; once one is there, solids search for it too.
TEST_F(Triggers, MovingTriggersFindWhatTheyTouchAndSolidsLookOnlyForStaticTriggers) {
    Scene& scene = engine.NewScene("T");
    PhysicsWorld& world = scene.System<PhysicsWorld>();
    // Each body is kinematic and so counts as a moving collider; `trigger` decides whether it is
    // solid.
    auto addBody = [&](const char* name, Vec3 at, bool trigger) {
        BoxCollider* box = AddBox(scene, name, at, {1, 1, 1});
        box->isTrigger = trigger;
        box->gameObject().AddComponent<RigidBody>()->isKinematic = true;
        box->gameObject().AddComponent<Listener>();
        return &box->gameObject();
    };
    addBody("Walker", {0, 0, 0}, false);
    // The hand spans x = 0 to 1 and the walker -0.5 to 0.5, so they overlap from the first step.
    addBody("Hand", {0.5f, 0, 0}, true);
    GameObject* crate = addBody("Crate", {10, 0, 0}, false);
    // The query counter is a running total; with one step in the frame, the difference is what
    // that step cost.
    auto stepQueries = [&] {
        const std::uint64_t before = world.triggerQueries();
        engine.Frame(kStep);
        return world.triggerQueries() - before;
    };
    // The two solids do not search, yet the walker still hears of the hand, because one search
    // reports to both sides.
    EXPECT_EQ(stepQueries(), 1u) << "only the hand searches";
    EXPECT_EQ(take(), Lines({"Hand enter Walker", "Walker enter Hand"}));

    // No body is added, so this is a static trigger, and such triggers do not search by
    // themselves. The crate put on it has to find it.
    GameObject* zone = &AddBox(scene, "Zone", {20, 0, 0}, {2, 2, 2})->gameObject();
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<Listener>();
    crate->transform().localPosition = {20, 0, 0};
    // Three moving colliders, walker, hand and crate, so three searches, although only the crate
    // is near the zone.
    EXPECT_EQ(stepQueries(), 3u) << "a static trigger: every moving collider searches";
    // The new contact is reported before the one that goes on.
    EXPECT_EQ(take(), Lines({"Zone enter Crate", "Crate enter Zone", "Hand stay Walker",
                             "Walker stay Hand"}));
}

TEST_F(Triggers, GoingAwayWhileInsideIsALeaveForWhoeverRemains) {
    struct Case {
        const char* what;
        std::function<void(Room&)> act;
        Lines heard;
    };
    // With its collider disabled an object is still active and hears the leave itself. Once the
    // object is inactive or removed, its listener is silent and the other side alone is told.
    const std::vector<Case> cases = {
        {"visitor's collider disabled",
         [](Room& t) { t.visitor->GetComponent<SphereCollider>()->SetEnabled(false); },
         {"Zone leave Visitor", "Visitor leave Zone"}},
        {"visitor deactivated",
         [](Room& t) { t.visitor->SetActive(false); },
         {"Zone leave Visitor"}},
        {"visitor removed", [](Room& t) { t.scene.RemoveNow(*t.visitor); }, {"Zone leave Visitor"}},
        {"zone removed", [](Room& t) { t.scene.RemoveNow(*t.zone); }, {"Visitor leave Zone"}},
        {"zone's collider disabled",
         [](Room& t) { t.zone->GetComponent<BoxCollider>()->SetEnabled(false); },
         {"Zone leave Visitor", "Visitor leave Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room room(engine);
        enter(room);
        c.act(room);
        // Read before another frame runs: the leave comes with the change, not with the next step.
        EXPECT_EQ(take(), c.heard) << "reported at once";
        engine.RunFrames(2, kStep);
        EXPECT_TRUE(take().empty());
        // The trace keeps the order trigger, other, whichever of the two went away. The last line
        // is taken because the trace goes on through all the cases.
        EXPECT_EQ(traced().back(), "trigger_leave Zone Visitor");
    }
}

TEST_F(Triggers, CapsuleCountsStaticsAndSolidsDoNot) {
    Room room(engine);
    Scene& scene = room.scene;
    // A solid without a body, reaching from x = 0.5 to 1.5 and so into the zone. It has a
    // listener, so a report to it would show in the journal.
    AddBox(scene, "Wall", {1, 0, 0}, {1, 1, 1})->gameObject().AddComponent<Listener>();
    // Starts where the visitor stands. Both are solid and both listen, so a contact between solids
    // would be written down too.
    GameObject* crate = &AddBox(scene, "Crate", {-5, 0, 0}, {1, 1, 1})->gameObject();
    crate->AddComponent<RigidBody>()->isKinematic = true;
    crate->AddComponent<Listener>();
    // The player gets no listener, so its entry shows up as the zone's line alone.
    GameObject* player = scene.Spawn("Player");
    player->transform().localPosition = {-5, 0, 3};
    player->AddComponent<CharacterCapsule>();
    engine.Frame(kStep);
    crate->transform().localPosition = {1, 0, 3};  // into the solid wall: solids do not report
    // From (-5, 0, 3) this aims at the origin, the middle of the zone.
    player->GetComponent<CharacterCapsule>()->Move({5, 0, -3});
    engine.Frame(kStep);
    // The journal has not been read since the room was built, so this covers all the steps above.
    EXPECT_EQ(take(), Lines({"Zone enter Player"})) << "the wall touching the zone says nothing";
}

// Two trigger zones ten apart, and a character capsule standing in the first.
struct Hall {
    Engine& engine;
    Scene& scene;
    GameObject* player = nullptr;
    CharacterCapsule* capsule = nullptr;
    // The zones are 3 m wide, covering x = -1.5 to 1.5 and 8.5 to 11.5, which leaves x = 5 in
    // neither. The player stands at the origin, so the frame at the end already reports its entry
    // into ZoneA, and tests have to take those lines first.
    explicit Hall(Engine& e) : engine(e), scene(e.NewScene("T")) {
        for (const auto& [name, x] : {std::pair{"ZoneA", 0.0f}, std::pair{"ZoneB", 10.0f}}) {
            BoxCollider* zone = AddBox(scene, name, {x, 0, 0}, {3, 3, 3});
            zone->isTrigger = true;
            zone->gameObject().AddComponent<Listener>();
        }
        player = scene.Spawn("Player");
        capsule = player->AddComponent<CharacterCapsule>();
        player->AddComponent<Listener>();
        engine.Frame(kStep);
    }
};

// Pausing the player switches its capsule off and on again; the volumes it stands in must not
// hear that as leaving and coming back (an attack volume would strike again).
TEST_F(Triggers, SwitchingACapsuleOffAndOnWhereItStandsIsNeitherALeaveNorAnEnter) {
    Hall hall(engine);
    ASSERT_EQ(take(), Lines({"ZoneA enter Player", "Player enter ZoneA"}));
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // The journal is checked straight after this and again after three steps: neither the
        // switch nor the steps may report a leave.
        hall.capsule->SetEnabled(false);
        EXPECT_TRUE(take().empty());
        engine.RunFrames(3, kStep);
        EXPECT_TRUE(take().empty()) << "a capsule that is off does not stay either";
        // The contact is held while the capsule is off. That is how the step after switching on
        // can continue it as a stay.
        EXPECT_EQ(engine.Dump()["engine"]["physics"]["triggerContacts"].size(), 1u);
        hall.capsule->SetEnabled(true);
        EXPECT_TRUE(take().empty());
        engine.Frame(kStep);
        EXPECT_EQ(take(), Lines({"ZoneA stay Player", "Player stay ZoneA"}));
    }
    // One enter for all three cycles, and no leave.
    EXPECT_EQ(traced(), Lines({"trigger_enter ZoneA Player"}));
}

// A checkpoint moves the player while its capsule is off: the volumes change hands on the
// first step after the capsule is back on, not while it is off.
TEST_F(Triggers, ACapsuleSwitchedOffAndPlacedElsewhereChangesVolumesOnceBackOn) {
    struct Case {
        const char* what;
        Vec3 to;
        Lines heard;
    };
    // Entering the new zone is told before leaving the old one. The last case moves the player
    // half a metre within ZoneA, so the held contact simply goes on.
    const std::vector<Case> cases = {
        {"into the other zone",
         {10, 0, 0},
         {"ZoneB enter Player", "Player enter ZoneB", "ZoneA leave Player", "Player leave ZoneA"}},
        {"out of every zone", {5, 0, 0}, {"ZoneA leave Player", "Player leave ZoneA"}},
        {"back where it was", {0.5f, 0, 0}, {"ZoneA stay Player", "Player stay ZoneA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hall hall(engine);
        // Drops the enter lines that building the hall has caused.
        take();
        hall.capsule->SetEnabled(false);
        // First far outside both zones, with steps run there. If places were compared while the
        // capsule is off, a leave from ZoneA would be heard now.
        hall.player->transform().setPosition({-20, 0, 0});
        engine.RunFrames(2, kStep);
        hall.player->transform().setPosition(c.to);
        engine.RunFrames(2, kStep);
        EXPECT_TRUE(take().empty());
        hall.capsule->SetEnabled(true);
        EXPECT_TRUE(take().empty()) << "nothing is decided before the next step";
        engine.Frame(kStep);
        EXPECT_EQ(take(), c.heard);
        // One more step and its lines thrown away, so the next case does not find them in the
        // journal.
        engine.Frame(kStep);
        take();
    }
}

TEST_F(Triggers, ASwitchedOffCapsuleStillLeavesWhenEitherSideGoesAway) {
    struct Case {
        const char* what;
        std::function<void(Hall&)> act;
        Lines heard;
    };
    // A held contact must still end when one side goes. As with a capsule that is on, a removed or
    // inactive object is not told, and the one that remains is.
    const std::vector<Case> cases = {
        {"zone removed",
         [](Hall& h) { h.scene.RemoveNow(*h.scene.FindByPath("ZoneA")); },
         {"Player leave ZoneA"}},
        {"zone's collider disabled",
         [](Hall& h) {
             h.scene.FindByPath("ZoneA")->GetComponent<BoxCollider>()->SetEnabled(false);
         },
         {"ZoneA leave Player", "Player leave ZoneA"}},
        {"player deactivated", [](Hall& h) { h.player->SetActive(false); }, {"ZoneA leave Player"}},
        {"player removed", [](Hall& h) { h.scene.RemoveNow(*h.player); }, {"ZoneA leave Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hall hall(engine);
        take();
        hall.capsule->SetEnabled(false);
        engine.Frame(kStep);
        c.act(hall);
        EXPECT_EQ(take(), c.heard) << "reported at once";
        // The capsule can come back only where the player is still there and active, as in the two
        // zone cases. It then stands where ZoneA was, and neither an enter nor a second leave may
        // follow.
        if (!hall.player->removed() && hall.player->activeInHierarchy()) {
            hall.capsule->SetEnabled(true);
            engine.RunFrames(2, kStep);
        }
        EXPECT_TRUE(take().empty()) << "and only once";
        // The held contact is gone from the world as well, not just reported as ended.
        EXPECT_EQ(engine.Dump()["engine"]["physics"]["triggerContacts"].size(), 0u);
    }
}

}  // namespace
}  // namespace hf
