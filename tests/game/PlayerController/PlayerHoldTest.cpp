// What holds the player: a playing cutscene and the player's death keep the player frozen, the
// pause key off and the touch controls hidden until they end, whatever else tries to release
// the player meanwhile (the pause menu's resume button, the debug K key, the tape menu's close,
// an UnPause bound to a hook).
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Audio/CassetPlayer.h"
#include "Scripts/Cutscene/Cutscene.h"
#include "Scripts/Pause/PauseGame.h"
#include "Scripts/PlayerController/Gun/PlayerHealth.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

json& Named(json& objects, const char* name) {
    for (json& o : objects)
        if (o["name"] == name) return o;
    throw std::logic_error(name);
}

json TextLine(const char* name) {
    return {{"name", name}, {"components", {{{"type", "Text"}}}}};
}

// The game level with a two-second Intro cutscene that is also the death cutscene, the
// player's health meter, the debug overlay, a tape deck with its menu, and a button bound
// to the player's UnPause. `cutsceneTouchUI` false: the cutscene hides only the input layer's
// controls, and the pause menu alone hides the TouchUI object.
struct Level : FlowLevel {
    explicit Level(bool cutsceneTouchUI = true) {
        json objects = hf::test::GameLevelJson();
        if (!cutsceneTouchUI) Named(objects, "Intro")["components"][1].erase("TouchUI");
        Named(objects, "Intro")["components"][0]["duration"] = 2;
        Named(objects, "Player")["components"].push_back({{"type", "PlayerAttack"}});
        Named(objects, "Player")["components"].push_back(
            {{"type", "PlayerHealth"},
             {"HealthReference", "Meter"},
             {"AttackComponent", "Player"},
             {"FadeAnimator", "Fade"},
             {"DieCutscene", {{"object", "Intro"}, {"component", "Cutscene"}}}});
        objects.push_back(
            {{"name", "Meter"},
             {"components", {{{"type", "Health"}, {"maxHealth", 50}, {"currentHealth", 50}}}},
             {"children",
              {{{"name", "Panel"},
                {"children",
                 {{{"name", "Bar"}, {"components", {{{"type", "Slider"}}}}},
                  {{"name", "Text"}, {"components", {{{"type", "RtlLabel"}}}}}}}}}}});
        objects.push_back({{"name", "Debug"},
                           {"components", {{{"type", "DEBUGMANAGER"}}}},
                           {"children", {TextLine("Line1"), TextLine("Line2")}}});
        objects.push_back({{"name", "Deck"},
                           {"components", {{{"type", "CassetPlayer"}, {"MenuCanvas", "Tapes"}}}}});
        objects.push_back({{"name", "Tapes"}, {"components", {{{"type", "Canvas"}}}}});
        objects.push_back({{"name", "Release"},
                           {"components",
                            {{{"type", "Button"},
                              {"OnClick",
                               {{{"target", "Player"},
                                 {"component", "PlayerController"},
                                 {"call", "UnPause"}}}}}}}});
        Write("Level", objects);
        Write("GameOver", json::array());
        Load("Level");
        Frames(2);
    }
    // Whether anything of the hold has been given back: the player, the pause key or the
    // touch controls.
    bool anythingFree() const {
        return !PlayerController::isPause || PauseGame::Cutscene || in().touchControlsVisible() ||
               Object("TouchUI")->activeSelf();
    }
    bool everythingFree() const {
        return !PlayerController::isPause && PauseGame::Cutscene && in().touchControlsVisible() &&
               Object("TouchUI")->activeSelf();
    }
};

enum class Hold { Cutscene, Death };

// The hold begins between frames S and S + 1: Run starts the cutscene at once; a killed player's
// death begins in S + 1 (the meter's first check at 0). `releaseAfter` frames later the release
// is tried. A two-second cutscene gives everything back in its 120th frame of game time, S + 120;
// a death holds it until "GameOver" replaces the level at the end of S + 1 + 240, though its
// cutscene ends in S + 121. With the pause menu open as the hold begins, time stands still until
// the menu's resume button closes it: the frames at time scale 0 are added to both.
TEST(PlayerHold, NoReleaseFreesAPlayerThatACutsceneOrTheDeathHolds) {
    struct Case {
        const char* what;
        Hold hold;
        bool menuOpen;   // the pause menu is open as the hold begins
        bool tapesOpen;  // the tape menu, too
        int releaseAfter;
        std::function<void(Level&)> release;
        int endsAfter;  // frames after S: the player comes back (cutscene) or "GameOver" loads
        bool cutsceneTouchUI = true;
    };
    const auto resume = [](Level& l) { l.Get<Button>("PauseMenu/Resume")->Click(); };
    const auto key = [](Level& l) { l.Tap(KeyCode::K); };  // runs the frame K is down in
    const auto tapes = [](Level& l) { l.Get<CassetPlayer>("Deck")->UnPauseAndHideMenu(); };
    const auto hook = [](Level& l) { l.Get<Button>("Release")->Click(); };
    const Case cases[] = {
        {"cutscene, the pause menu's resume button", Hold::Cutscene, true, false, 30, resume, 150},
        {"cutscene without a TouchUI of its own, the pause menu's resume button", Hold::Cutscene,
         true, false, 30, resume, 150, false},
        {"cutscene, the debug K key", Hold::Cutscene, false, false, 30, key, 120},
        {"cutscene, the tape menu closed", Hold::Cutscene, false, true, 30, tapes, 120},
        {"cutscene, UnPause bound to a hook", Hold::Cutscene, false, false, 30, hook, 120},
        {"death, the pause menu's resume button", Hold::Death, true, false, 30, resume, 270},
        {"death, the debug K key", Hold::Death, false, false, 30, key, 241},
        {"death, the debug K key once the death cutscene ended", Hold::Death, false, false, 150,
         key, 241},
        {"death, the tape menu closed", Hold::Death, false, true, 30, tapes, 241},
        {"death, UnPause bound to a hook", Hold::Death, false, false, 30, hook, 241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level l(c.cutsceneTouchUI);
        if (c.tapesOpen) l.Get<CassetPlayer>("Deck")->PauseAndShowMouse();
        if (c.menuOpen) l.TapAndRelease(KeyCode::Escape);
        ASSERT_EQ(l.Get<Canvas>("PauseMenu")->enabled, c.menuOpen);
        const std::uint64_t s = l.frame();
        if (c.hold == Hold::Cutscene)
            l.Get<Cutscene>("Intro")->Run();
        else
            l.Get<PlayerHealth>("Player")->ForceDie();
        l.Frames(c.releaseAfter);
        ASSERT_TRUE(PlayerController::isPause);
        c.release(l);
        if (c.menuOpen) {
            EXPECT_FALSE(l.Get<Canvas>("PauseMenu")->enabled);
            EXPECT_EQ(l.engine->time().timeScale, 1) << "time runs again";
        }
        const std::uint64_t end = s + c.endsAfter;
        std::uint64_t firstFree = 0;
        while (l.frame() < end) {
            if (!firstFree && l.anythingFree()) firstFree = l.frame();
            l.Frames(1);
            if (l.scene().name() != "Level") break;
        }
        EXPECT_EQ(l.frame(), end);
        if (c.hold == Hold::Cutscene) {
            EXPECT_EQ(firstFree, 0u) << "something came back in frame " << firstFree;
            EXPECT_EQ(l.scene().name(), "Level");
            EXPECT_TRUE(l.everythingFree()) << "the cutscene's end gives everything back";
        } else {
            EXPECT_EQ(firstFree, 0u) << "something came back in frame " << firstFree;
            EXPECT_EQ(l.scene().name(), "GameOver");
            EXPECT_TRUE(PlayerController::isPause) << "held into the next scene";
        }
    }
}

}  // namespace
