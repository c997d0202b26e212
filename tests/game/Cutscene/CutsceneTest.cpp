// Cutscenes: what a run changes and in which order, what the stopped timeline brings back around
// the AfterCutscene hook, despawning during a cutscene, chained and repeated runs, and scenes
// that lack some of the pieces.
#include <gtest/gtest.h>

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
    bool pauseKey;
    bool paused;
    float destroyDistance;
    bool touchShown;
    bool operator==(const Seen&) const = default;
};

class Witness : public Component {
    HF_COMPONENT(Witness)
public:
    static void Describe(TypeBuilder<Witness>& t) { t.HF_OP(Look); }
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
    explicit Level(float seconds = 2, const std::function<void(json&)>& edit = {}) {
        Registry::Get().Add<Witness>();
        json objects = hf::test::GameLevelJson();
        for (json& o : objects)
            if (o["name"] == "Intro") {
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
        objects.push_back({{"name", "Near"}, {"position", {3, 1, 0}}, {"components", {despawner}}});
        objects.push_back({{"name", "Far"}, {"position", {0, 1, 30}}, {"components", {despawner}}});
    });
    DestroyDistance::destroyDistance = 40;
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
    l.Frames(60);
    ASSERT_FALSE(l.intro().isPlaying());
    EXPECT_EQ(DestroyDistance::destroyDistance, 150);
}

TEST(Cutscene, ACutsceneStartedByTheHookKeepsThePauseKeyOffAndTheControlsHiddenUntilItEnds) {
    Level l(1, [](json& objects) {
        json& intro = Find(objects, "Intro");
        intro["components"][1]["AfterCutscene"] = json::array(
            {{{"target", "Outro"}, {"component", "Cutscene"}, {"call", "Run"}}, Look()});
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
    EXPECT_FALSE(PauseGame::Cutscene);
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_FALSE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.fade());
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);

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

TEST(Cutscene, RunningAgainWhileItPlaysEndsItOnceAtTheSameFrame) {
    Level l;
    l.intro().Run();
    const std::uint64_t ran = l.frame();
    l.Frames(30);
    l.intro().Run();
    l.Frames(89);
    ASSERT_TRUE(l.intro().isPlaying());
    l.Frames(1);
    EXPECT_FALSE(l.intro().isPlaying());
    EXPECT_EQ(l.frame(), ran + 120);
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
    EXPECT_TRUE(message.ends_with("/scenes/Level.json: object \"Intro\", component Cutscene, field "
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

TEST(Cutscene, ACutsceneRemovedWhileItPlaysLeavesItsTimelineToEndAlone) {
    Level l(1, [](json& objects) {
        // The cutscene sits apart from the timeline it plays.
        json& intro = Find(objects, "Intro");
        json cutscene = intro["components"][1];
        intro["components"].erase(1);
        objects.push_back({{"name", "Director"}, {"components", {cutscene}}});
    });
    Cutscene* c = l.Get<Cutscene>("Director");
    c->Run();
    l.Frames(10);
    l.scene().Remove(*l.Object("Director"));
    l.Frames(60);
    EXPECT_FALSE(l.Get<TimelinePlayer>("Intro")->isPlaying());
    EXPECT_TRUE(l.witness().seen.empty());
    EXPECT_EQ(l.Lines("timeline_stopped").size(), 1u);
    EXPECT_EQ(l.Fired("AfterCutscene"), 0);
}

}  // namespace
