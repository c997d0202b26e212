// Cutscenes: what a run changes and in which order, what the stopped timeline brings back around
// the AfterCutscene hook, despawning during a cutscene, openers, chained, repeated and cut-off
// runs, and scenes that lack some of the pieces.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/AI/DestroyDistance.h"
#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/render/Timeline.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// What the shared state was when its Look operation ran (bound to AfterCutscene).
struct Seen {
    // True while Escape may open the pause menu; a running cutscene holds it false.
    bool pauseKey;
    bool paused;
    float destroyDistance;
    bool touchShown;
    bool operator==(const Seen&) const = default;
};

// Called by the scene through AfterCutscene, it captures the state in the middle of the frame that
// ends a cutscene. Checks made after Frames() come too late for that, because the rest of the
// ending has run by then.
class Witness : public Component {
    HF_COMPONENT(Witness)
public:
    static void Describe(TypeBuilder<Witness>& t) { t.HF_OP(Look); }
    // Appends one entry per call, so several hooks in one run leave their entries in the order
    // they fired.
    void Look() {
        seen.push_back({PauseGame::Cutscene, PlayerController::isPause,
                        DestroyDistance::destroyDistance, engine().input().touchControlsVisible()});
    }
    std::vector<Seen> seen;
};
HF_DEFINE_COMPONENT(Witness, ::hf::Component)

json Look() {
    return {{"target", "Witness"}, {"component", "Witness"}, {"call", "Look"}};
}

// The game level with the Intro cutscene lasting `seconds` and `edit` applied to its objects.
struct Level : FlowLevel {
    // FlowLevel's constructor has already registered the game's components and reset the shared
    // values. Witness has to be registered before Load, because the scene names it by type.
    explicit Level(float seconds = 2, const std::function<void(json&)>& edit = {}) {
        Registry::Get().Add<Witness>();
        json objects = hf::test::GameLevelJson();
        for (json& o : objects)
            if (o["name"] == "Intro") {
                // Relies on the component order in GameLevelJson: index 0 of Intro is the
                // TimelinePlayer, index 1 the Cutscene.
                o["components"][0]["duration"] = seconds;
                o["components"][1]["AfterCutscene"] = json::array({Look()});
            }
        objects.push_back({{"name", "Witness"}, {"components", {{{"type", "Witness"}}}}});
        if (edit) edit(objects);
        Write("Level", objects);
        Load("Level");
        Frames(2);
    }
    Cutscene& intro() const { return *Get<Cutscene>("Intro"); }
    Witness& witness() const { return *Get<Witness>("Witness"); }
    bool fade() const { return Get<Animator>("Fade")->GetBool("Fade"); }
};

// Searches the top-level objects and throws on an unknown name, so a renamed object fails the test
// instead of leaving the scene unedited. The reference points into the array: a push_back on that
// array may invalidate it, so callers finish with it before they append.
json& Find(json& objects, const char* name) {
    for (json& o : objects)
        if (o["name"] == name) return o;
    throw std::logic_error(name);
}

TEST(Cutscene, RunFreezesFadesAndHidesTheControlsInThatOrder) {
    Level l;
    DestroyDistance::destroyDistance = 40;  // what the level's spawner set
    const std::size_t from = l.traceSize();
    l.intro().Run();
    EXPECT_EQ(l.EventsSince(from),
              (std::vector<std::string>{"anim_param", "timeline_play", "touch_controls",
                                        "object_deactivated"}));
    EXPECT_TRUE(l.fade());
    EXPECT_EQ(DestroyDistance::destroyDistance, 0);
    EXPECT_FALSE(PauseGame::Cutscene);
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(l.in().touchControlsVisible());
    EXPECT_FALSE(l.Object("TouchUI")->activeSelf());
    EXPECT_TRUE(l.intro().isPlaying());
}

TEST(Cutscene, TheStoppedTimelineReleasesThePlayerBeforeTheHookAndThePauseKeyAfterIt) {
    Level l;  // a two-second timeline
    l.intro().Run();
    const std::uint64_t ran = l.frame();
    // Two seconds at 60 frames a second are 120 frames, so after 119 the timeline must still play
    // and the next one must end it.
    l.Frames(119);
    ASSERT_TRUE(l.intro().isPlaying());
    const std::size_t from = l.traceSize();
    l.Frames(1);
    EXPECT_FALSE(l.intro().isPlaying());
    EXPECT_EQ(l.frame(), ran + 120);
    EXPECT_EQ(l.EventsSince(from),
              (std::vector<std::string>{"timeline_stopped", "anim_param", "hook AfterCutscene",
                                        "call", "touch_controls", "object_activated"}));
    // At the hook the player is free and the despawn distance back at 150, while the pause key
    // and the controls are still off.
    EXPECT_EQ(l.witness().seen, (std::vector<Seen>{{false, false, 150, false}}));
    EXPECT_FALSE(l.fade());
    EXPECT_TRUE(PauseGame::Cutscene);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
    EXPECT_EQ(PlayerController::gravity, 20);
}

TEST(Cutscene, DespawningObjectsVanishOnTheNextFrameWhereverTheyAreAndTheDistanceEndsAt150) {
    Level l(1, [](json& objects) {
        const json despawner = {{"type", "DestroyDistance"}};
        // One carried at the player's own position, two within the spawner's distance.
        Find(objects, "Player")["children"].push_back(
            {{"name", "Carried"}, {"components", {despawner}}});
        // The player stands at (0, 1, 0), so Near is 3 away and Far 30: both inside 40 and both
        // outside the 0 that Run sets. Carried is 0 away, which does not count as beyond 0.
        objects.push_back({{"name", "Near"}, {"position", {3, 1, 0}}, {"components", {despawner}}});
        objects.push_back({{"name", "Far"}, {"position", {0, 1, 30}}, {"components", {despawner}}});
    });
    DestroyDistance::destroyDistance = 40;
    // These frames show that a distance of 40 spares both objects, so their removal below comes
    // from the run.
    l.Frames(5);
    ASSERT_NE(l.Object("Near"), nullptr);
    ASSERT_NE(l.Object("Far"), nullptr);
    l.intro().Run();
    const std::uint64_t ran = l.frame();
    l.Frames(1);
    EXPECT_EQ(l.Object("Near"), nullptr);
    EXPECT_EQ(l.Object("Far"), nullptr);
    EXPECT_NE(l.Object("Player/Carried"), nullptr);
    std::vector<std::string> removed;
    for (const json& line : l.Lines("object_removed")) {
        removed.push_back(line["object"]);
        EXPECT_EQ(line["frame"], ran + 1);
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"Near", "Far"}));
    // With the frame above this makes 61, past the end of the one-second timeline. The distance
    // goes to the fixed 150 and not back to the 40 set before the run.
    l.Frames(60);
    ASSERT_FALSE(l.intro().isPlaying());
    EXPECT_EQ(DestroyDistance::destroyDistance, 150);
}

TEST(Cutscene, ACutsceneStartedByTheHookKeepsThePauseKeyOffAndTheControlsHiddenUntilItEnds) {
    Level l(1, [](json& objects) {
        json& intro = Find(objects, "Intro");
        intro["components"][1]["AfterCutscene"] = json::array(
            {{{"target", "Outro"}, {"component", "Cutscene"}, {"call", "Run"}}, Look()});
        // The copy brings its own TimelinePlayer along with Intro's references and hook. Its
        // playableDirector must point at Outro, or it would play Intro's timeline, and its hook
        // must be replaced, or Outro would run itself again when it ends.
        json outro = intro;
        outro["name"] = "Outro";
        outro["components"][1]["playableDirector"] = "Outro";
        outro["components"][1]["AfterCutscene"] = json::array({Look()});
        objects.push_back(outro);
    });
    l.intro().Run();
    l.Frames(60);
    ASSERT_FALSE(l.intro().isPlaying());
    ASSERT_TRUE(l.Get<Cutscene>("Outro")->isPlaying());
    // Intro's ending goes on after its hook returns. These checks fail if that remainder gave back
    // the pause key or the controls while Outro plays.
    EXPECT_FALSE(PauseGame::Cutscene);
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.fade());
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);

    // Tap ran one frame of Outro, so 59 more complete its 60.
    l.Frames(59);
    ASSERT_FALSE(l.Get<Cutscene>("Outro")->isPlaying());
    EXPECT_TRUE(PauseGame::Cutscene);
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_FALSE(l.fade());
    // The first look is inside Intro's hook, just after Outro began; the second ends Outro.
    EXPECT_EQ(l.witness().seen,
              (std::vector<Seen>{{false, true, 0, false}, {false, false, 150, false}}));
}

// The opener of a scene: a timeline that plays on creation with a cue at 0 that runs the
// cutscene. Listed before the cutscene, it asks the cutscene's timeline to play before that
// timeline is created; the cutscene still ends after its two seconds, counted from the load.
TEST(Cutscene, AnOpenerEndsItsCutsceneWhereverItIsListed) {
    struct Case {
        const char* what;
        bool openerFirst;
    };
    const Case cases[] = {{"opener before the cutscene", true},
                          {"opener after the cutscene", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l(2, [&](json& objects) {
            const json opener = hf::test::OpenerJson();
            auto intro = std::find_if(objects.begin(), objects.end(),
                                      [](const json& o) { return o["name"] == "Intro"; });
            objects.insert(c.openerFirst ? intro : intro + 1, opener);
        });
        ASSERT_EQ(l.frame(), 2u);
        ASSERT_TRUE(l.intro().isPlaying());
        EXPECT_TRUE(l.Get<TimelinePlayer>("Intro")->isPlaying());
        EXPECT_TRUE(PlayerController::isPause);
        l.Frames(117);
        ASSERT_TRUE(l.intro().isPlaying());
        l.Frames(1);
        EXPECT_FALSE(l.intro().isPlaying());
        EXPECT_FALSE(PlayerController::isPause);
        EXPECT_TRUE(PauseGame::Cutscene);
        EXPECT_TRUE(l.in().touchControlsVisible());
        EXPECT_EQ(l.witness().seen.size(), 1u);
        l.Tap(KeyCode::Escape);
        EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
    }
}

TEST(Cutscene, RunningAgainWhileItPlaysEndsItOnceAtTheSameFrame) {
    Level l;
    l.intro().Run();
    const std::uint64_t ran = l.frame();
    l.Frames(30);
    l.intro().Run();
    // 30 + 89 = 119 frames since the first Run. Had the second Run restarted the timeline, the end
    // would fall 150 frames after the first one instead of 120.
    l.Frames(89);
    ASSERT_TRUE(l.intro().isPlaying());
    l.Frames(1);
    EXPECT_FALSE(l.intro().isPlaying());
    EXPECT_EQ(l.frame(), ran + 120);
    // Leaves room for a second ending to show up in the counts below.
    l.Frames(10);
    EXPECT_EQ(l.Fired("AfterCutscene"), 1);
    EXPECT_EQ(l.witness().seen.size(), 1u);
    EXPECT_EQ(l.Lines("timeline_play").size(), 1u);
}

TEST(Cutscene, WithoutATimelineRunChangesNothingAndSaysSoOnce) {
    Level l(2, [](json& objects) {
        Find(objects, "Intro")["components"][1].erase("playableDirector");
    });
    DestroyDistance::destroyDistance = 40;
    l.intro().Run();
    l.intro().Run();
    l.Frames(5);
    EXPECT_FALSE(l.intro().isPlaying());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PauseGame::Cutscene);
    EXPECT_EQ(DestroyDistance::destroyDistance, 40);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
    EXPECT_FALSE(l.fade());
    const auto lines = l.Lines("content");
    ASSERT_EQ(lines.size(), 1u);
    // Said once, when the level loads, and not again when the cutscene is asked to run.
    const std::string message = lines[0]["message"];
    EXPECT_TRUE(
        message.ends_with("/scenes/Level.json: object \"Intro\", component Cutscene, field "
                          "\"playableDirector\": left empty: the cutscene does not run"))
        << message;
}

TEST(Cutscene, WithoutAFadeOrTouchUIItStillPlaysAndSaysSoOncePerPiece) {
    Level l(1, [](json& objects) {
        Find(objects, "Intro")["components"][1].erase("CutsceneFade");
        Find(objects, "Intro")["components"][1].erase("TouchUI");
    });
    l.intro().Run();
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
    l.Frames(60);
    ASSERT_FALSE(l.intro().isPlaying());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_EQ(l.witness().seen.size(), 1u);
    // Said once each, when the level loads; the scene file's path comes first.
    std::vector<std::string> messages;
    for (const json& line : l.Lines("content")) {
        const std::string m = line["message"];
        messages.push_back(m.substr(m.find("object ")));
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "object \"Intro\", component Cutscene, field \"TouchUI\": left empty: only the "
                  "input layer's touch controls are hidden",
                  "object \"Intro\", component Cutscene, field \"CutsceneFade\": left empty: the "
                  "cutscene plays without a fade"}));
}

// The cutscene on its own object, apart from the timeline it plays on "Intro".
void Apart(json& objects) {
    json& intro = Find(objects, "Intro");
    json cutscene = intro["components"][1];
    intro["components"].erase(1);
    objects.push_back({{"name", "Director"}, {"components", {cutscene}}});
}

// A cutscene that can no longer end by its timeline (its own object removed, or the timeline's
// object removed, deactivated or its player switched off) is cut off: the player, the pause key,
// the controls, the fade and the despawn distance come back, AfterCutscene does not fire and a
// content line says why. A deactivation is seen in the next frame; a removal is done at the end
// of the next frame and seen in the one after.
TEST(Cutscene, ACutsceneCutOffMidRunGivesEverythingBack) {
    struct Case {
        const char* what;
        bool apart;  // the cutscene on "Director", its timeline on "Intro"
        std::function<void(FlowLevel&)> cut;
        int seenAfter;  // frames until the player is free again
        const char* message;
    };
    const auto remove = [](const char* path) {
        return [path](FlowLevel& l) { l.scene().Remove(*l.Object(path)); };
    };
    const auto deactivate = [](FlowLevel& l) { l.Object("Intro")->SetActive(false); };
    const Case cases[] = {
        {"its own object removed", true, remove("Director"), 2,
         "Cutscene on \"Director\" was cut off: its object was removed; it ends without "
         "AfterCutscene"},
        {"the timeline's object removed", true, remove("Intro"), 2,
         "Cutscene on \"Director\" was cut off: its timeline \"Intro\" was removed; it ends "
         "without AfterCutscene"},
        {"the timeline's object deactivated", true, deactivate, 1,
         "Cutscene on \"Director\" was cut off: its timeline \"Intro\" was deactivated; it ends "
         "without AfterCutscene"},
        {"the timeline switched off", true,
         [](FlowLevel& l) { l.Get<TimelinePlayer>("Intro")->SetEnabled(false); }, 1,
         "Cutscene on \"Director\" was cut off: its timeline \"Intro\" was deactivated; it ends "
         "without AfterCutscene"},
        {"the object of both removed", false, remove("Intro"), 2,
         "Cutscene on \"Intro\" was cut off: its object was removed; it ends without "
         "AfterCutscene"},
        {"the object of both deactivated", false, deactivate, 1,
         "Cutscene on \"Intro\" was cut off: its timeline \"Intro\" was deactivated; it ends "
         "without AfterCutscene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l(2, c.apart ? Apart : std::function<void(json&)>{});
        l.Get<Cutscene>(c.apart ? "Director" : "Intro")->Run();
        l.Frames(10);
        c.cut(l);
        l.Frames(c.seenAfter - 1);
        ASSERT_TRUE(PlayerController::isPause);
        EXPECT_FALSE(PauseGame::Cutscene);
        l.Frames(1);
        EXPECT_FALSE(PlayerController::isPause);
        EXPECT_TRUE(PauseGame::Cutscene);
        EXPECT_TRUE(l.in().touchControlsVisible());
        EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
        EXPECT_FALSE(l.fade());
        EXPECT_EQ(DestroyDistance::destroyDistance, 150);
        if (Cutscene* left = l.Get<Cutscene>(c.apart ? "Director" : "Intro")) {
            EXPECT_FALSE(left->isPlaying());
        }
        std::vector<std::string> messages;
        for (const json& line : l.Lines("content")) messages.push_back(line["message"]);
        EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
        l.TapAndRelease(KeyCode::Escape);
        EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled) << "the pause key works";
        l.TapAndRelease(KeyCode::Escape);
        ASSERT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);
        // A timeline that comes back and ends later reports to nobody.
        if (GameObject* intro = l.Object("Intro")) intro->SetActive(true);
        if (auto* t = l.Get<TimelinePlayer>("Intro")) t->SetEnabled(true);
        l.Frames(150);
        EXPECT_EQ(l.Fired("AfterCutscene"), 0);
        EXPECT_TRUE(l.witness().seen.empty());
        EXPECT_FALSE(PlayerController::isPause);
    }
}

// One cutscene cut off while another plays: the player, the pause key and the controls stay
// held until the other ends, and then all of them come back.
TEST(Cutscene, ACutsceneCutOffWhileAnotherPlaysHoldsEverythingUntilTheOtherEnds) {
    Level l(2, [](json& objects) {
        json outro = Find(objects, "Intro");
        outro["name"] = "Outro";
        outro["components"][0]["duration"] = 1;
        outro["components"][1]["playableDirector"] = "Outro";
        objects.push_back(outro);
    });
    l.intro().Run();
    l.Get<Cutscene>("Outro")->Run();
    const std::uint64_t ran = l.frame();
    l.Frames(10);
    l.Object("Intro")->SetActive(false);
    l.Frames(1);
    ASSERT_FALSE(l.intro().isPlaying());
    EXPECT_TRUE(l.Get<Cutscene>("Outro")->isPlaying());
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(PauseGame::Cutscene);
    EXPECT_FALSE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.fade()) << "the fade both share stays while Outro plays";
    EXPECT_EQ(DestroyDistance::destroyDistance, 0);
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);

    l.Frames(static_cast<int>(ran + 59 - l.frame()));
    ASSERT_TRUE(l.Get<Cutscene>("Outro")->isPlaying());
    l.Frames(1);
    EXPECT_FALSE(l.Get<Cutscene>("Outro")->isPlaying());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PauseGame::Cutscene);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
    EXPECT_FALSE(l.fade());
    EXPECT_EQ(DestroyDistance::destroyDistance, 150);
    EXPECT_EQ(l.witness().seen, (std::vector<Seen>{{false, false, 150, false}}));
    l.Tap(KeyCode::Escape);
    EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
}

TEST(Cutscene, ACutsceneRemovedWhileItPlaysLeavesItsTimelineToEndAlone) {
    Level l(1, [](json& objects) {
        // The cutscene sits apart from the timeline it plays.
        json& intro = Find(objects, "Intro");
        // Copied before the erase, which leaves Intro with its TimelinePlayer alone; the copy
        // still names Intro as its playableDirector.
        json cutscene = intro["components"][1];
        intro["components"].erase(1);
        objects.push_back({{"name", "Director"}, {"components", {cutscene}}});
    });
    Cutscene* c = l.Get<Cutscene>("Director");
    c->Run();
    l.Frames(10);
    l.scene().Remove(*l.Object("Director"));
    // 10 + 60 = 70 frames pass the timeline's 60. It stops and traces that once, but the hook
    // belonged to the removed Cutscene and does not fire.
    l.Frames(60);
    EXPECT_FALSE(l.Get<TimelinePlayer>("Intro")->isPlaying());
    EXPECT_TRUE(l.witness().seen.empty());
    EXPECT_EQ(l.Lines("timeline_stopped").size(), 1u);
    EXPECT_EQ(l.Fired("AfterCutscene"), 0);
}

}  // namespace
