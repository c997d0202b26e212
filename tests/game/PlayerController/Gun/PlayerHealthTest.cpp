// The player's health: what a level start loads from the store, the three operations scenes
// bind, and the death that plays its cutscene and ends in "GameOver" on an exact frame,
// whatever happens meanwhile.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/AI/Health.h"
#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/Gun/PlayerAttack.h"
#include "Scripts/PlayerController/Gun/PlayerHealth.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/ui/Widgets.h"
#include "game/Menu/ProgressWorld.h"

namespace {

using hf::test::ProgressWorld;
using json = nlohmann::json;

// The death cutscene's timeline: it ends a second before "GameOver" replaces the level.
constexpr float kCutsceneSeconds = 3;

struct LevelSetup {
    bool meterFirst = false;  // the HUD listed before the player in the scene file
    bool references = true;   // stick, fade and cutscene set on PlayerHealth
    int sceneHealth = 100;    // the meter's fields as the scene sets them
};

// A level as designers build it: the player with its stick and health, the HUD with the
// meter (Meter / Panel / {Bar, Text}), the screen fade and the cutscene's own fade, the touch
// controls, and the death cutscene with its timeline.
void WriteLevel(ProgressWorld& w, LevelSetup setup = {}) {
    json health = {{"type", "PlayerHealth"}, {"HealthReference", "HUD/Meter"}};
    if (setup.references) {
        health["AttackComponent"] = "Player";
        health["FadeAnimator"] = "HUD/Fade";
        health["DieCutscene"] = {{"object", "DeathCutscene"}, {"component", "Cutscene"}};
    }
    const json player = {
        {"name", "Player"},
        {"tag", "Player"},
        {"layer", "Player"},
        {"position", {0, 1, 0}},
        {"components",
         {{{"type", "CharacterCapsule"}},
          {{"type", "PlayerController"}, {"Camera", "Player/CameraHolder"}},
          {{"type", "PlayerAttack"}},
          health}},
        {"children",
         {{{"name", "CameraHolder"},
           {"position", {0, 0.6, 0}},
           {"children", {{{"name", "Camera"}, {"components", {{{"type", "Camera"}}}}}}}}}}};
    const json hud = {
        {"name", "HUD"},
        {"children",
         {{{"name", "Meter"},
           {"tag", "Health"},
           {"components",
            {{{"type", "Health"},
              {"maxHealth", setup.sceneHealth},
              {"currentHealth", setup.sceneHealth}}}},
           {"children",
            {{{"name", "Panel"},
              {"children",
               {{{"name", "Bar"}, {"components", {{{"type", "Slider"}}}}},
                {{"name", "Text"}, {"components", {{{"type", "RtlLabel"}}}}}}}}}}},
          {{"name", "Fade"},
           {"components",
            {{{"type", "Animator"}, {"parameters", {{{"name", "Fade"}, {"type", "bool"}}}}}}}},
          {{"name", "Blackout"},
           {"components",
            {{{"type", "Animator"}, {"parameters", {{{"name", "Fade"}, {"type", "bool"}}}}}}}}}}};
    json objects = json::array();
    objects.push_back({{"name", "Floor"},
                       {"position", {0, -0.5, 0}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}});
    if (setup.meterFirst) objects.push_back(hud);
    objects.push_back(player);
    if (!setup.meterFirst) objects.push_back(hud);
    objects.push_back({{"name", "TouchUI"}});
    objects.push_back({{"name", "DeathCutscene"},
                       {"components",
                        {{{"type", "TimelinePlayer"}, {"duration", kCutsceneSeconds}},
                         {{"type", "Cutscene"},
                          {"playableDirector", "DeathCutscene"},
                          {"CutsceneFade", "HUD/Blackout"},
                          {"TouchUI", "TouchUI"}}}}});
    w.Write("Level1", {{"objects", objects}});
}

struct Level : ProgressWorld {
    explicit Level(LevelSetup setup = {}, std::function<void(hf::Store&)> stored = {}) {
        WriteLevel(*this, setup);
        if (stored) stored(store());
        Load("Level1");
        Frames(1);  // everything has started
    }
    Health* meter() const { return Find<Health>("HUD/Meter"); }
    hf::Slider* bar() const { return Find<hf::Slider>("HUD/Meter/Panel/Bar"); }
    std::string text() const { return Find<hf::RtlLabel>("HUD/Meter/Panel/Text")->text; }
    PlayerHealth* health() const { return Find<PlayerHealth>("Player"); }
    Cutscene* cutscene() const { return Find<Cutscene>("DeathCutscene"); }
    // The frames in which the death cutscene's timeline started, and stopped.
    std::vector<std::uint64_t> CutsceneFrames(const char* event) const {
        std::vector<std::uint64_t> out;
        for (const json& l : Lines(event, "object", "DeathCutscene")) out.push_back(l["frame"]);
        return out;
    }
    // Whether anything wrote "Health" once the level ran (the test's own writes come before).
    bool healthWritten() const {
        for (const json& l : Lines("store_write", "key", "Health"))
            if (l["frame"] > 0) return true;
        return false;
    }
};

TEST(PlayerHealth, ALevelStartLoadsTheStoredMaximumAndFallsBackToFifty) {
    struct Case {
        const char* what;
        std::function<void(hf::Store&)> stored;
        int expect;
    };
    const Case cases[] = {
        {"a new game: nothing stored", {}, 50},
        {"a raised maximum", [](hf::Store& s) { s.SetInt("Health", 80); }, 80},
        {"a stored 0", [](hf::Store& s) { s.SetInt("Health", 0); }, 50},
        {"a spoilt negative value", [](hf::Store& s) { s.SetInt("Health", -3); }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level({}, c.stored);
        EXPECT_EQ(level.meter()->maxHealth, c.expect);
        EXPECT_EQ(level.meter()->currentHealth, c.expect);
        EXPECT_EQ(level.text(), std::to_string(c.expect) + "/" + std::to_string(c.expect));
        EXPECT_FALSE(level.healthWritten()) << "the fallback is never written back";
    }
}

// The engine starts components in the order of the scene file (objects depth-first from the
// top, an object's components in their listed order). Listed before the meter, PlayerHealth
// fills the meter before the meter sets up its bar, so the bar follows the stored health from
// the start. Listed after it, the bar keeps the scene's scale and value until the first hit.
TEST(PlayerHealth, TheBarFollowsTheStoredHealthOnlyWhenThePlayerIsListedBeforeTheMeter) {
    struct Case {
        const char* what;
        bool meterFirst;
        float barMax, barAtStart, barAfterHit;
    };
    const Case cases[] = {
        {"player listed first", false, 80, 80, 70},
        {"meter listed first", true, 100, 100, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level({.meterFirst = c.meterFirst}, [](hf::Store& s) { s.SetInt("Health", 80); });
        level.Frames(200);
        EXPECT_EQ(level.text(), "80/80") << "the numbers are the stored ones either way";
        EXPECT_FLOAT_EQ(level.bar()->maxValue, c.barMax);
        EXPECT_NEAR(level.bar()->value, c.barAtStart, 1e-3f);
        level.meter()->GetDamage(10);
        level.Frames(200);
        EXPECT_FLOAT_EQ(level.bar()->maxValue, c.barMax) << "the scale is never set again";
        EXPECT_NEAR(level.bar()->value, c.barAfterHit, 1e-3f);
    }
}

TEST(PlayerHealth, FullHealthIsStoredShownAndLoadedByTheNextLevelStart) {
    Level level;
    level.meter()->GetDamage(20);
    level.Frames(200);
    level.health()->FullHealth(100);
    EXPECT_EQ(level.store().GetInt("Health"), 100);
    EXPECT_EQ(level.text(), "100/100");
    EXPECT_EQ(level.meter()->currentHealth, 100);
    level.Frames(200);
    EXPECT_FLOAT_EQ(level.bar()->maxValue, 50) << "the bar keeps its scale";
    EXPECT_NEAR(level.bar()->value, 30, 1e-3f) << "and its target";

    level.Load("Level1");
    level.Frames(1);
    EXPECT_EQ(level.meter()->currentHealth, 100);
    EXPECT_EQ(level.meter()->maxHealth, 100);
    EXPECT_EQ(level.text(), "100/100");
}

TEST(PlayerHealth, MaxHealthRefillsALivingMeterAndLeavesAnEmptyOneEmpty) {
    Level level;
    level.meter()->GetDamage(38);
    level.health()->MaxHealth();
    EXPECT_EQ(level.meter()->currentHealth, 50);
    EXPECT_EQ(level.text(), "50/50");

    level.meter()->GetDamage(50);
    level.health()->MaxHealth();
    EXPECT_EQ(level.meter()->currentHealth, 0);
    const std::uint64_t gameOver = level.frame() + 241;
    EXPECT_EQ(level.FramesUntilSceneLeaves("Level1"), gameOver) << "the death goes on";
}

// Every death case kills the player between two frames, so the first frame at 0 is the next
// one, F. At 60 frames a second, 2 s of game time are 120 frames (each frame time is a hair
// over 1/60 s, so the 120th lands just past the wait): the cutscene runs in F, freezing the
// player behind its own fade, the screen fade starts in F + 120, the cutscene's 3-second
// timeline stops in F + 180, and "GameOver" replaces the level at the end of F + 240. The dead
// player stays frozen, and the pause key off, from F until the next scene, also after the
// cutscene has ended.
TEST(PlayerHealth, DeathRunsOnceAndEndsInGameOverFourSecondsAfterTheFirstFrameAtZero) {
    struct Case {
        const char* what;
        std::function<void(Level&)> kill;
        const char* textAfterKill;
        // Called once in each frame of the death, with the frames since F.
        std::function<void(Level&, int)> during;
        int heldFrames;  // frames at time scale 0 during the death
    };
    const Case cases[] = {
        {"killed by a hit", [](Level& l) { l.meter()->GetDamage(60); }, "0/50", {}, 0},
        {"ForceDie keeps the old number on show",
         [](Level& l) { l.health()->ForceDie(); },
         "50/50",
         {},
         0},
        {"a full-health call does not cancel it", [](Level& l) { l.health()->ForceDie(); }, "50/50",
         [](Level& l, int since) {
             if (since == 60) l.health()->FullHealth(100);
         },
         0},
        {"time scale 0 holds the waits", [](Level& l) { l.meter()->GetDamage(50); }, "0/50",
         [](Level& l, int since) {
             if (since == 30) l.engine->SetTimeScale(0);
             if (since == 60) l.engine->SetTimeScale(1);
         },
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's death left the player held in its empty "GameOver".
        PlayerController::UnPause();
        PauseGame::Cutscene = true;
        Level level;
        level.Frames(10);
        c.kill(level);
        EXPECT_EQ(level.text(), c.textAfterKill);
        const std::uint64_t first = level.frame() + 1;
        const auto* stick = level.Find<PlayerAttack>("Player");
        std::uint64_t fadeFrame = 0;
        int releasedFrames = 0;
        while (level.scene().name() == "Level1" && level.frame() < first + 1000) {
            if (c.during) c.during(level, static_cast<int>(level.frame() + 1 - first));
            level.engine->Frame(ProgressWorld::kFrame);
            if (level.scene().name() != "Level1") break;
            if (level.frame() == first) {
                EXPECT_TRUE(level.cutscene()->isPlaying());
                EXPECT_TRUE(level.Find<hf::Animator>("HUD/Blackout")->GetBool("Fade"));
                EXPECT_TRUE(PlayerController::isPause) << "the player is frozen";
                EXPECT_FALSE(level.engine->input().touchControlsVisible());
                EXPECT_FALSE(stick->IsEnable) << "the stick is put away";
            }
            if (!fadeFrame && level.Find<hf::Animator>("HUD/Fade")->GetBool("Fade"))
                fadeFrame = level.frame();
            if (level.frame() >= first && (!PlayerController::isPause || PauseGame::Cutscene))
                ++releasedFrames;
        }
        EXPECT_EQ(releasedFrames, 0) << "frames of the death with the player or the pause key free";
        EXPECT_EQ(fadeFrame, first + 120 + c.heldFrames);
        EXPECT_EQ(level.CutsceneFrames("timeline_play"), (std::vector<std::uint64_t>{first}));
        EXPECT_EQ(level.CutsceneFrames("timeline_stopped"),
                  (std::vector<std::uint64_t>{first + 180 + c.heldFrames}));
        EXPECT_TRUE(PlayerController::isPause)
            << "still held: only a next scene with a MouseLock releases it";
        EXPECT_EQ(level.scene().name(), "GameOver");
        EXPECT_EQ(level.frame(), first + 240 + c.heldFrames);
        EXPECT_EQ(level.Lines("scene_loaded", "scene", "GameOver").size(), 1u);
        EXPECT_EQ(level.Lines("anim_param", "object", "HUD/Fade").size(), 1u) << "one fade";
        const auto deaths = level.Lines("player_death");
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(deaths[0]["frame"], first);
        EXPECT_EQ(deaths[0]["object"], "Player");
    }
}

// Deactivating the player's object ends the death (its waits end with it): the hold on the
// player and the pause key ends too, with the death cutscene when that still plays, else in
// the next frame.
TEST(PlayerHealth, ADeathEndedByDeactivatingThePlayerGivesThePlayerBack) {
    struct Case {
        const char* what;
        int deactivatedAt;  // frames since F
        int releasedAt;
    };
    const Case cases[] = {{"during the cutscene", 60, 180}, {"after the cutscene", 200, 201}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerController::UnPause();
        PauseGame::Cutscene = true;
        Level level;
        level.health()->ForceDie();
        const std::uint64_t first = level.frame() + 1;
        level.Frames(c.deactivatedAt + 1);
        level.Object("Player")->SetActive(false);
        level.Frames(c.releasedAt - c.deactivatedAt - 1);
        EXPECT_TRUE(PlayerController::isPause);
        EXPECT_FALSE(PauseGame::Cutscene);
        level.Frames(1);
        EXPECT_EQ(level.frame(), first + c.releasedAt);
        EXPECT_FALSE(PlayerController::isPause);
        EXPECT_TRUE(PauseGame::Cutscene);
        EXPECT_TRUE(level.engine->input().touchControlsVisible());
        EXPECT_TRUE(level.Object("TouchUI")->activeSelf());
        level.Frames(300);
        EXPECT_EQ(level.scene().name(), "Level1");
    }
}

TEST(PlayerHealth, ADeathThatStaysAtZeroRunsOneCutscene) {
    Level level;
    level.meter()->GetDamage(50);
    level.Frames(240);
    level.meter()->GetDamage(5);  // a hit on the empty meter changes nothing
    EXPECT_EQ(level.CutsceneFrames("timeline_play").size(), 1u);
    EXPECT_EQ(level.scene().name(), "Level1");
    level.Frames(1);
    EXPECT_EQ(level.scene().name(), "GameOver");
}

TEST(PlayerHealth, WithoutItsReferencesTheDeathStillReachesGameOver) {
    Level level({.references = false});
    for (const char* field : {"AttackComponent", "FadeAnimator", "DieCutscene"})
        EXPECT_EQ(level.ContentAbout(std::string("\"Player\", component PlayerHealth, field \"") +
                                     field + "\": left empty"),
                  1)
            << field;
    level.meter()->GetDamage(50);
    level.Frames(1);
    EXPECT_TRUE(PlayerController::isPause) << "held without a cutscene too";
    EXPECT_FALSE(PauseGame::Cutscene) << "the pause key is off";
    const std::uint64_t gameOver = level.frame() + 240;
    EXPECT_EQ(level.FramesUntilSceneLeaves("Level1"), gameOver);
    EXPECT_EQ(level.scene().name(), "GameOver");
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_EQ(level.ContentAbout("component PlayerHealth"), 3) << "said once each, at the load";
    EXPECT_EQ(level.ContentAbout("PlayerHealth on"), 0) << "and not again in play";
}

// The death cutscene is named by its object, or by object and component; anything that is not a
// cutscene stops the load with a message naming the field, before the level can be played.
TEST(PlayerHealth, TheDeathCutsceneMustBeACutscene) {
    struct Case {
        const char* what;
        json reference;
        const char* error;  // empty: the level loads and the death plays the cutscene
    };
    const Case cases[] = {
        {"the cutscene's object", "DeathCutscene", ""},
        {"object and component", {{"object", "DeathCutscene"}, {"component", "Cutscene"}}, ""},
        {"an object without a cutscene", "HUD/Fade", "object \"HUD/Fade\" has no Cutscene"},
        {"another kind of component",
         {{"object", "HUD/Fade"}, {"component", "Animator"}},
         "component Animator is not a Cutscene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressWorld w;
        WriteLevel(w);
        json scene = json::parse(std::ifstream(w.base / "scenes" / "Level1.json"));
        for (json& o : scene["objects"])
            if (o["name"] == "Player") o["components"][3]["DieCutscene"] = c.reference;
        w.Write("Level1", scene);
        std::string error;
        const bool loaded = w.engine->LoadSceneNow("Level1", &error);
        if (*c.error) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(
                error.find("object \"Player\", component PlayerHealth, field \"DieCutscene\""),
                std::string::npos)
                << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        w.Frames(1);
        w.Find<Health>("HUD/Meter")->GetDamage(50);
        w.Frames(1);
        EXPECT_TRUE(w.Find<Cutscene>("DeathCutscene")->isPlaying());
    }
}

TEST(PlayerHealth, WithoutAMeterNothingIsWatchedAndNothingFails) {
    ProgressWorld w;
    w.Write("Bare",
            {{"objects", {{{"name", "Player"}, {"components", {{{"type", "PlayerHealth"}}}}}}}});
    w.Load("Bare");
    w.Frames(300);
    auto* health = w.Find<PlayerHealth>("Player");
    health->ForceDie();
    health->MaxHealth();
    health->FullHealth(70);
    w.Frames(300);
    EXPECT_EQ(w.scene().name(), "Bare");
    EXPECT_EQ(w.store().GetInt("Health"), 70) << "the new maximum is still kept";
    EXPECT_EQ(w.ContentAbout("\"Player\", component PlayerHealth, field \"HealthReference\": left empty"),
              1);
}

}  // namespace
