// The pause menu and the pointer: what each event of the game does to the player, game time,
// the pointer and the touch controls; the pause key during cutscenes; what a scene without some
// of the pieces still gets.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/Menu/Credits.h"
#include "Scripts/Menu/MouseLock.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/render/Timeline.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// Expected state of the player after an event. Unchanged compares just isPause with its value
// before the event. Paused and Free also check canMove and whether the player's capsule is
// enabled.
enum class Player { Unchanged, Paused, Free };

// Lock mode and visibility are expected as a pair: a row that names a pointer must state both,
// even if the event changes one of them.
struct Pointer {
    CursorLockMode lock;
    bool visible;
};

// What holds just before the event. The time scale is 0.5 and the pointer confined before
// every event, values no event sets, so "unchanged" is told apart from every outcome.
struct Before {
    // Applied after setup has run, so it overrides whatever pause state setup left behind.
    bool paused;
    // Set on the scene's TouchUI object and the input layer together, so the two agree before the
    // event.
    bool touchShown;
    bool pointerVisible;
};

// One row of the event table. The test runs setup, forces the before values, runs act, then
// compares. An empty optional falls back to the forced value, so a row lists just what its event
// is expected to write.
struct FlowEvent {
    const char* what;
    std::function<void(FlowLevel&)> setup;  // brings the game to where the event can happen
    Before before;
    std::function<void(FlowLevel&)> act;
    Player player;
    std::optional<float> timeScale;  // empty: unchanged
    std::optional<Pointer> pointer;  // empty: unchanged
    std::optional<bool> touchShown;  // empty: unchanged
};

void Nothing(FlowLevel&) {}
// The key has to be up again when setup ends: the row's act presses the same key, and a key still
// held would not count as a new press.
void OpenMenu(FlowLevel& l) {
    l.TapAndRelease(KeyCode::Escape);
}
// Runs no frame. When a row uses this as its act, the player must be frozen and the touch controls
// hidden as soon as Run returns.
void StartIntro(FlowLevel& l) {
    l.Get<Cutscene>("Intro")->Run();
}
// Spawns an object carrying a new component of type T; it is created at once and starts in the
// next frame, which runs.
template <class T>
void SpawnAndRun(FlowLevel& l) {
    GameObject* o = l.scene().CreateObject(T::StaticType().name);
    o->AddComponent<T>();
    l.scene().Enter(*o);
    l.Frames(1);
}

// Touch controls are recorded twice, as the active state of the scene object and as a flag in the
// input layer. A mismatch fails the test but does not stop it, and the layer's value is returned.
bool TouchShown(const FlowLevel& l) {
    const bool layer = l.in().touchControlsVisible();
    EXPECT_EQ(l.Object("TouchUI")->activeSelf(), layer) << "the scene's controls and the layer's";
    return layer;
}

TEST(PauseGame, EachEventOfTheGameSetsThePlayerTimePointerAndTouchControls) {
    const Pointer locked{CursorLockMode::Locked, false}, free{CursorLockMode::None, true};
    const FlowEvent events[] = {
        {"the player controller is created",
         Nothing,
         {true, false, true},
         [](FlowLevel& l) {
             // No frame runs in this act, so the pointer must be locked by the creation of the
             // controller, not by its first frame. The pause set before the event has to survive a
             // second controller appearing.
             GameObject* p = l.scene().CreateObject("Player2");
             p->AddComponent<CharacterCapsule>();
             p->AddComponent<PlayerController>();
             l.scene().Enter(*p);
         },
         Player::Unchanged,
         {},
         locked,
         {}},
        {"the pause key opens the menu",
         Nothing,
         {false, true, false},
         [](FlowLevel& l) { l.Tap(KeyCode::Escape); },
         Player::Paused,
         0.0f,
         free,
         false},
        {"the pause key closes the menu",
         OpenMenu,
         {true, false, true},
         [](FlowLevel& l) { l.Tap(KeyCode::Escape); },
         Player::Free,
         1.0f,
         locked,
         true},
        {"the resume button closes the menu",
         OpenMenu,
         {true, false, true},
         [](FlowLevel& l) { l.Get<Button>("PauseMenu/Resume")->Click(); },
         Player::Free,
         1.0f,
         locked,
         true},
        {"a cutscene starts",
         Nothing,
         {false, true, true},
         StartIntro,
         Player::Paused,
         {},
         {},
         false},
        // One second of timeline at half speed.
        {"a cutscene ends",
         StartIntro,
         {true, false, true},
         [](FlowLevel& l) { l.Frames(120); },
         Player::Free,
         {},
         {},
         true},
        {"a scene with MouseLock starts",
         Nothing,
         {true, false, false},
         SpawnAndRun<MouseLock>,
         Player::Free,
         1.0f,
         free,
         {}},
        {"the credits run with a key held",
         Nothing,
         {false, false, true},
         [](FlowLevel& l) {
             // The key must go down before the spawn, because SpawnAndRun also runs the frame in
             // which Credits starts. Held, the row expects time scale 5; the next row, with
             // nothing held, expects 1.
             l.input->SetKey(KeyCode::C, true);
             SpawnAndRun<Credits>(l);
         },
         Player::Unchanged,
         5.0f,
         {},
         {}},
        {"the credits run with nothing held",
         Nothing,
         {false, false, true},
         SpawnAndRun<Credits>,
         Player::Unchanged,
         1.0f,
         {},
         {}},
    };
    // Each row gets its own engine and level, but the static fields of PlayerController outlive
    // them, so the pause state is set explicitly below for every row.
    for (const FlowEvent& e : events) {
        SCOPED_TRACE(e.what);
        FlowLevel l;
        l.Write("Level", hf::test::GameLevelJson());
        l.Load("Level");
        l.Frames(2);
        e.setup(l);

        // These values are forced after setup because setup changes them too. OpenMenu, for
        // example, leaves time scale 0; with 0.5 written over it, the 1.0 expected on closing can
        // come only from the closing event.
        if (e.before.paused)
            PlayerController::Pause();
        else
            PlayerController::UnPause();
        // Half speed also stretches the waits: 120 frames of 1/60 s are 2 s of real time but 1 s
        // of game time, just what the intro's timeline needs to end.
        l.engine->SetTimeScale(0.5f);
        l.in().SetLockMode(CursorLockMode::Confined);
        l.in().SetCursorVisible(e.before.pointerVisible);
        PauseGame::ShowTouchControls(*l.engine, l.Object("TouchUI"), e.before.touchShown);

        e.act(l);

        switch (e.player) {
            case Player::Unchanged:
                // canMove and the capsule are not compared here, since Before holds no values for
                // them.
                EXPECT_EQ(PlayerController::isPause, e.before.paused);
                break;
            case Player::Paused:
                EXPECT_TRUE(PlayerController::isPause);
                EXPECT_FALSE(PlayerController::canMove);
                // Looks at the level's own "Player", also in the row that adds "Player2".
                EXPECT_FALSE(l.Get<CharacterCapsule>("Player")->enabled);
                break;
            case Player::Free:
                EXPECT_FALSE(PlayerController::isPause);
                EXPECT_TRUE(PlayerController::canMove);
                EXPECT_TRUE(l.Get<CharacterCapsule>("Player")->enabled);
                break;
        }
        // Exact comparison works here because 0, 0.5, 1 and 5 are all represented exactly as
        // floats.
        EXPECT_EQ(l.engine->time().timeScale, e.timeScale.value_or(0.5f));
        // An event that leaves the pointer alone must keep both the confined lock and the
        // visibility given in the row.
        const Pointer pointer =
            e.pointer.value_or(Pointer{CursorLockMode::Confined, e.before.pointerVisible});
        EXPECT_EQ(l.in().lockMode(), pointer.lock);
        EXPECT_EQ(l.in().cursorVisible(), pointer.visible);
        EXPECT_EQ(TouchShown(l), e.touchShown.value_or(e.before.touchShown));
    }
}

// A game level ready for input. The two frames let the pause menu have its first frame, which sets
// PauseGame::Cutscene back to true if an earlier test left it false.
struct Level : FlowLevel {
    Level() {
        Write("Level", hf::test::GameLevelJson());
        Load("Level");
        Frames(2);
    }
    // The menu is shown and hidden through its Canvas's enabled flag, so the object's active state
    // would not tell.
    bool menuShown() const { return Get<Canvas>("PauseMenu")->enabled; }
};

TEST(PauseGame, ThePauseKeyDoesNothingWhileACutscenePlaysAndWorksAgainAfter) {
    Level l;
    l.Get<Cutscene>("Intro")->Run();
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.menuShown());
    // The cutscene freezes the player but not game time, which its own timeline needs in order to
    // reach its end.
    EXPECT_EQ(l.engine->time().timeScale, 1);
    EXPECT_TRUE(PlayerController::isPause);  // still the cutscene's freeze

    ASSERT_GT(l.frame(), 0u);
    l.Frames(60);  // the one-second timeline has ended
    // If the cutscene were still playing, the next press would be ignored for that reason and the
    // checks after it would mislead.
    ASSERT_FALSE(l.Get<Cutscene>("Intro")->isPlaying());
    l.Tap(KeyCode::Escape);
    EXPECT_TRUE(l.menuShown());
    EXPECT_EQ(l.engine->time().timeScale, 0);
}

TEST(PauseGame, TwoPressesOpenAndCloseTheMenuLeavingTheGameAsItWas) {
    Level l;
    l.Tap(KeyCode::Escape);  // down in this frame
    l.Frames(1);             // the key is up again
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.menuShown());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PlayerController::canMove);
    EXPECT_EQ(l.engine->time().timeScale, 1);
    EXPECT_EQ(l.in().lockMode(), CursorLockMode::Locked);
    EXPECT_FALSE(l.in().cursorVisible());
    EXPECT_TRUE(TouchShown(l));
    // The log must hold one write of 0 for the opening and one of 1 for the closing. An extra
    // write, even of the same value, would make the list longer.
    std::vector<float> scales;
    for (const json& line : l.Lines("time_scale")) scales.push_back(line["value"]);
    EXPECT_EQ(scales, (std::vector<float>{0, 1}));
}

// Two taps in consecutive frames are two presses, though the key never reads as up between
// them: by hand with no frame in between, and from an input file.
TEST(PauseGame, ThePauseKeyTappedInTwoFramesInARowOpensAndClosesTheMenu) {
    Level l;
    l.Tap(KeyCode::Escape);
    EXPECT_TRUE(l.menuShown());
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.menuShown());

    const auto next = static_cast<int>(l.frame()) + 1;
    std::string error;
    auto timeline =
        ScriptedInput::FromJson({{"events",
                                  {{{"frame", next}, {"key", "Escape"}, {"tap", true}},
                                   {{"frame", next + 1}, {"key", "Escape"}, {"tap", true}}}}},
                                "pause.json", error);
    ASSERT_TRUE(timeline) << error;
    l.input = timeline.get();
    l.engine->setInput(std::move(timeline));
    l.Frames(1);
    EXPECT_TRUE(l.menuShown());
    l.Frames(1);
    EXPECT_FALSE(l.menuShown());
    EXPECT_EQ(l.engine->time().timeScale, 1);
    EXPECT_FALSE(PlayerController::isPause);
    std::vector<float> scales;
    for (const json& line : l.Lines("time_scale")) scales.push_back(line["value"]);
    EXPECT_EQ(scales, (std::vector<float>{0, 1, 0, 1}));
}

TEST(PauseGame, WhileTheMenuIsOpenGameTimeAndThePlayerHoldStillAndTheKeyStillWorks) {
    Level l;
    l.Tap(KeyCode::Escape);
    // Read after the opening press, whose frame may still have moved time; from here on the clock
    // must not move at all.
    const double time = l.engine->time().time;
    const Vec3 at = l.Object("Player")->transform().position();
    // Walking input is held for all 120 frames, so an unchanged position shows that the player is
    // really frozen and not merely idle.
    l.input->SetAxis("Vertical", 1);
    l.Frames(120);
    EXPECT_EQ(l.engine->time().time, time);
    EXPECT_EQ(l.Object("Player")->transform().position(), at);
    // Released before the menu closes, so the player does not walk off once it is free.
    l.input->SetAxis("Vertical", 0);
    l.Tap(KeyCode::Escape);
    EXPECT_FALSE(l.menuShown());
    EXPECT_EQ(l.engine->time().time, time);  // the closing frame's own time was still stopped
    // Time resumes one frame after the close and advances by a single frame step, with no catching
    // up for the 120 frames spent in the menu.
    l.Frames(1);
    EXPECT_FLOAT_EQ(static_cast<float>(l.engine->time().time - time), hf::test::kFlowFrame);
}

// The quit button: the menu closes, time runs again and the menu scene follows at the end of the
// frame; a menu scene that is not there leaves the game paused, as it was.
TEST(PauseGame, QuitToMenuLeavesForTheMenuAtNormalSpeed) {
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "the menu is there" : "no menu scene");
        Level l;
        if (there) l.Write("Menu", json::array({{{"name", "Title"}}}));
        l.Tap(KeyCode::Escape);
        ASSERT_TRUE(l.menuShown());
        l.Get<PauseGame>("Pause")->QuitToMenu();
        EXPECT_EQ(l.engine->time().timeScale, there ? 1 : 0);
        EXPECT_EQ(l.menuShown(), !there);
        l.Frames(1);
        EXPECT_EQ(l.scene().name(), there ? "Menu" : "Level");
    }
}

// A scene left with the menu open, a cutscene playing or a cutscene flag down leaves values that
// the next scene re-establishes.
TEST(PauseGame, TheNextSceneStartsWithThePauseKeyWorkingAndTheControlsShown) {
    Level l;
    l.Get<Cutscene>("Intro")->Run();
    l.Frames(10);
    // The flag reads the other way round from its name: false while a cutscene plays, true when
    // the pause key may work.
    ASSERT_FALSE(PauseGame::Cutscene);
    ASSERT_FALSE(l.in().touchControlsVisible());
    l.engine->LoadScene("Level");  // the player's death leaves mid-cutscene
    l.Frames(1);                   // loads at the end of this frame
    // The controls are back as soon as the scene has loaded, before the new pause menu has run a
    // frame. The flag is checked one frame later, when that menu has started.
    EXPECT_TRUE(l.in().touchControlsVisible());
    l.Frames(1);  // the new pause menu's first frame
    EXPECT_TRUE(PauseGame::Cutscene);
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
    l.Tap(KeyCode::Escape);
    EXPECT_TRUE(l.menuShown());
}

// A cutscene that opens the scene may start before or after the pause menu's first frame, and
// the pause menu may come before or after it in the scene file: in every case the pause key
// stays off until the cutscene ends.
TEST(PauseGame, ACutsceneThatOpensTheSceneKeepsThePauseKeyOffWhicheverStartsFirst) {
    struct Case {
        const char* what;
        bool menuFirst;
        float cueAt;  // 0: as the scene is created, before any first frame; 1/60: in frame 1
    };
    const Case cases[] = {{"menu first, cutscene at creation", true, 0},
                          {"cutscene first, at creation", false, 0},
                          {"menu first, cutscene in the first frame", true, 1.0f / 60},
                          {"cutscene first, in the first frame", false, 1.0f / 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is static and carries over between cases. Left false, it would keep the key off
        // by itself and hide a cutscene that failed to block it.
        PauseGame::Cutscene = true;
        FlowLevel l;
        json objects = json::array();
        // The level's own pause object is dropped so that it can be added again before or after
        // the opener.
        for (const json& o : hf::test::GameLevelJson())
            if (o["name"] != "Pause") objects.push_back(o);
        const json pause = {
            {"name", "Pause"},
            {"components",
             {{{"type", "PauseGame"}, {"TouchUI", "TouchUI"}, {"Canvas", "PauseMenu"}}}}};
        // A timeline that plays by itself and starts the intro through a cue. Its 0.5 s length
        // covers both cue times, 0 and 1/60 s.
        const json opener = {
            {"name", "Opener"},
            {"components",
             {{{"type", "TimelinePlayer"},
               {"duration", 0.5},
               {"playOnAwake", true},
               {"cues",
                {{{"time", c.cueAt},
                  {"actions",
                   {{{"target", "Intro"}, {"component", "Cutscene"}, {"call", "Run"}}}}}}}}}}};
        // Components start in scene file order, so the order of these two entries decides which
        // starts first.
        if (c.menuFirst) {
            objects.push_back(pause);
            objects.push_back(opener);
        } else {
            objects.push_back(opener);
            objects.push_back(pause);
        }
        l.Write("Level", objects);
        l.Load("Level");
        l.Frames(1);
        // One frame is enough for either cue time. Without a running cutscene, the closed menu
        // below would prove nothing.
        ASSERT_TRUE(l.Get<Cutscene>("Intro")->isPlaying());
        l.Tap(KeyCode::Escape);
        EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);
        EXPECT_EQ(l.engine->time().timeScale, 1);
        // The intro began no later than frame 1, so these 60 frames after the key press carry it
        // past the end of its one-second timeline.
        l.Frames(60);
        ASSERT_FALSE(l.Get<Cutscene>("Intro")->isPlaying());
        l.Tap(KeyCode::Escape);
        EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
    }
}

TEST(PauseGame, WithoutItsMenuThePauseKeyDoesNothingAndSaysSoOnce) {
    FlowLevel l;
    json objects = json::array();
    for (json o : hf::test::GameLevelJson()) {
        if (o["name"] == "Pause") o["components"][0].erase("Canvas");
        objects.push_back(o);
    }
    l.Write("Level", objects);
    l.Load("Level");
    for (int i = 0; i < 3; ++i) {
        l.Tap(KeyCode::Escape);
        l.Frames(1);
    }
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_EQ(l.engine->time().timeScale, 1);
    EXPECT_TRUE(l.in().touchControlsVisible());
    const auto lines = l.Lines("content");
    ASSERT_EQ(lines.size(), 1u);
    const std::string message = lines[0]["message"];
    EXPECT_TRUE(
        message.ends_with("/scenes/Level.json: object \"Pause\", component PauseGame, field "
                          "\"Canvas\": left empty: the pause key does nothing"))
        << message;
}

TEST(PauseGame, WithoutItsTouchUITheMenuStillHidesTheLayersControls) {
    struct Case {
        const char* what;
        const char* touchUI;  // nullptr: not set
        const char* host;     // the object the PauseGame sits on
        const char* message;
    };
    const Case cases[] = {
        {"no TouchUI", nullptr, "Pause",
         "/scenes/Level.json: object \"Pause\", component PauseGame, field \"TouchUI\": left "
         "empty: only the input layer's touch controls are hidden"},
        {"the TouchUI holds the menu", "TouchUI", "TouchUI/Stick",
         "PauseGame on \"TouchUI/Stick\": TouchUI \"TouchUI\" holds the pause menu itself; it is "
         "left showing so the pause key can close the menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowLevel l;
        json pause = {{"type", "PauseGame"}, {"Canvas", "PauseMenu"}};
        if (c.touchUI) pause["TouchUI"] = c.touchUI;
        json objects = json::array();
        for (json o : hf::test::GameLevelJson()) {
            if (o["name"] == "Pause") continue;
            if (o["name"] == "TouchUI" && std::string(c.host) == "TouchUI/Stick")
                o["children"][0]["components"] = json::array({pause});
            if (o["name"] == "PauseMenu")
                o["children"][0]["components"][0]["OnClick"][0]["target"] = c.host;
            objects.push_back(o);
        }
        if (std::string(c.host) == "Pause")
            objects.push_back({{"name", "Pause"}, {"components", {pause}}});
        l.Write("Level", objects);
        l.Load("Level");
        l.Tap(KeyCode::Escape);
        EXPECT_TRUE(l.Get<Canvas>("PauseMenu")->enabled);
        EXPECT_FALSE(l.in().touchControlsVisible());
        EXPECT_TRUE(l.Object("TouchUI")->activeSelf());
        l.Frames(1);
        l.Tap(KeyCode::Escape);
        EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);
        EXPECT_TRUE(l.in().touchControlsVisible());
        const auto lines = l.Lines("content");
        ASSERT_EQ(lines.size(), 1u);
        const std::string message = lines[0]["message"];
        EXPECT_TRUE(message.ends_with(c.message)) << message;
    }
}

TEST(MouseLock, ASceneEnteredWithThePauseMenuOpenRunsAtNormalSpeedWithAFreePointer) {
    Level l;
    // This scene has a MouseLock and no player, so the values checked below are static ones
    // carried over from the level unless MouseLock resets them.
    l.Write("Menu", json::array({{{"name", "Menu"}, {"components", {{{"type", "MouseLock"}}}}}}));
    l.Tap(KeyCode::Escape);
    ASSERT_EQ(l.engine->time().timeScale, 0);
    l.engine->LoadScene("Menu");  // a menu button leaves the game from the pause menu
    l.Frames(1);
    ASSERT_EQ(l.scene().name(), "Menu");
    // The scene was swapped in at the end of the previous frame, so MouseLock first runs in this
    // one.
    l.Frames(1);
    EXPECT_EQ(l.engine->time().timeScale, 1);
    EXPECT_EQ(l.in().lockMode(), CursorLockMode::None);
    EXPECT_TRUE(l.in().cursorVisible());
    EXPECT_FALSE(PlayerController::isPause);
    EXPECT_TRUE(PlayerController::canMove && PlayerController::canJump &&
                PlayerController::CanRun && PlayerController::CanCrough);
    EXPECT_EQ(PlayerController::gravity, 20);
    // The open pause menu had hidden the touch controls; they must be back although this scene has
    // no TouchUI object.
    EXPECT_TRUE(l.in().touchControlsVisible());
    EXPECT_TRUE(l.Lines("content").empty());
}

}  // namespace
