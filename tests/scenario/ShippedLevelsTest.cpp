// The shipped levels played from their input files: what a designer reads in the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Scripts/AI/AIController.h"
#include "Scripts/AI/AiHealth.h"
#include "Scripts/AI/Health.h"
#include "Scripts/AI/NPCs/NPCAttack.h"
#include "Scripts/Method Invokers/InvokerButton.h"
#include "Scripts/Method Invokers/InvokerSwitch.h"
#include "Scripts/PlayerController/PlayerController.h"
#include "Scripts/PlayerController/PromptText.h"
#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "helpers/NavCache.h"
#include "register.h"

namespace {

// The trace of one finished run, held apart from the engine so that it can be searched after the
// engine is gone.
struct Played {
    std::vector<nlohmann::json> lines;
    // With an empty key, one line of the event is enough; otherwise the line must also carry the
    // key with an equal value. Lines without the key are passed over.
    bool Has(const std::string& event, const std::string& key = "",
             const nlohmann::json& value = {}) const {
        for (const auto& l : lines)
            if (l["event"] == event && (key.empty() || (l.contains(key) && l[key] == value)))
                return true;
        return false;
    }
    // Returns the frame of the earliest match in trace order, or -1. Callers compare with 0 or
    // with another frame, so a missing event fails the expectation.
    int FirstFrame(const std::string& event, const std::string& key,
                   const nlohmann::json& value) const {
        for (const auto& l : lines)
            if (l["event"] == event && l.contains(key) && l[key] == value) return l["frame"];
        return -1;
    }
};

// Plays a scene inside the test process, in fixed steps of 1/60 s, so 480 frames are 8 s of game
// time. The seed goes to the engine, which lets a test repeat the same input under different
// seeds.
Played Play(const std::string& scene, const std::string& inputFile, int frames,
            std::uint64_t seed) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    Played p;
    {
        hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", seed});
        // Switched on before the scene loads, so that lines traced during the load can be kept
        // too.
        engine.trace().KeepInMemory(true);
        std::string error;
        auto input = hf::ScriptedInput::FromFile(
            std::string(HUSHFALL_CONTENT_DIR) + "/input/" + inputFile, error);
        EXPECT_TRUE(input) << error;
        engine.setInput(std::move(input));
        EXPECT_TRUE(engine.LoadSceneNow(scene, &error)) << error;
        engine.RunFrames(frames, 1.0f / 60);
        // The lines are taken while the engine still exists; it is destroyed at the end of this
        // block.
        p.lines = engine.trace().lines();
    }
    return p;
}

TEST(ShippedLevels, TheTestLevelWalkShowsFootstepsThePromptAndTheEyesSight) {
    const Played p = Play("TestLevel", "TestLevel-walk.json", 480, 1);
    EXPECT_TRUE(p.Has("sound_play", "object", "Player/Feet"));
    const int seen = p.FirstFrame("sight", "seen", true);
    // This is the first unseen line of the whole run, so the check below also fails if one was
    // traced before the player was first seen.
    const int lost = p.FirstFrame("sight", "seen", false);
    EXPECT_GT(seen, 0);
    EXPECT_GT(lost, seen) << "walks into the watcher's view and out of it again";
    const int shown = p.FirstFrame("object_activated", "object", "Prompt");
    // As with sight, the first hiding in the run must follow the first showing; a prompt traced as
    // deactivated at the start would fail this.
    const int hidden = p.FirstFrame("object_deactivated", "object", "Prompt");
    EXPECT_GT(shown, 0) << "the button behind the glass brings up the prompt";
    EXPECT_GT(hidden, shown) << "looking away hides it";
}

// Seed 1 is one on which a guard reaches its patrol point before it sees the player, so every
// state shows. The guards draw their points from the engine's random numbers, as the wanderers
// draw their roaming points, so a change in how wanderers roam moves which seeds those are.
TEST(ShippedLevels, TheEnemyLevelFightShowsTheWholeChaseAndAKill) {
    const Played p = Play("EnemyLevel", "EnemyLevel-fight.json", 1000, 1);
    for (const char* state : {"Patroling", "DoingSomething", "Seen", "ChasingPlayer", "Attacking",
                              "LookingLastPlayerPosition"})
        EXPECT_TRUE(p.Has("ai_state", "state", state)) << state;
    EXPECT_TRUE(p.Has("sight", "seen", true));
    EXPECT_TRUE(p.Has("anim_play", "state", "Red_Screen_Do")) << "a strike flashes the red screen";
    const int kill = p.FirstFrame("enemy_hit", "health", 0);
    ASSERT_GT(kill, 0);
    EXPECT_EQ(p.FirstFrame("reward", "object", "Guard1"), kill) << "the reward is paid at once";
    const int removed = p.FirstFrame("object_removed", "object", "Guard1");
    EXPECT_NEAR(removed - kill, 300, 1) << "and the body goes five seconds later";
    EXPECT_TRUE(p.Has("object_created", "object", "Wanderer"))
        << "the spawner keeps wanderers around";
}

// The fight waits for Guard1's strike rather than a fixed frame, so wherever Guard1 strikes it is
// turned to and struck down: the look takes 8 frames from the frame after the strike begins, and
// the swing comes in the frame after that.
TEST(ShippedLevels, TheEnemyLevelFightStrikesGuard1DownOnEverySeedItAttacks) {
    int attacked = 0;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played p = Play("EnemyLevel", "EnemyLevel-fight.json", 1000, seed);
        int strike = -1;
        // FirstFrame matches a single key, while this needs both the object and the state, so the
        // trace is searched by hand up to the first strike.
        for (const auto& l : p.lines)
            if (l["event"] == "ai_state" && l["object"] == "Guard1" && l["state"] == "Attacking") {
                strike = l["frame"];
                break;
            }
        if (strike < 0) continue;  // on some seeds Guard1 never comes close enough
        ++attacked;
        // For a strike in frame 200 the look fills frames 201 to 208 and the first hit lands in
        // 209.
        EXPECT_EQ(p.FirstFrame("enemy_hit", "object", "Guard1"), strike + 9);
        EXPECT_GT(p.FirstFrame("enemy_hit", "health", 0), strike + 9) << "the second swing kills";
    }
    // The exact count keeps the skipped seeds honest: if Guard1 stopped attacking altogether, the
    // checks in the loop would not run and the test would otherwise pass.
    EXPECT_EQ(attacked, 6) << "Guard1 reaches the player on six of the eight seeds";
}

// ---- The Cabin's death ----

// The Cabin's death cutscene (3 s) ends a second before "GameOver" loads (4 s after the death).
// Through that second the dead player, walking forward and pressing the pause key, stays where
// it is, the pause menu stays shut and "GameOver" comes on time.
TEST(ShippedLevels, TheCabinsDeadPlayerStaysHeldUntilGameOver) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    engine.trace().KeepInMemory(true);
    const nlohmann::json died = {{"event", "player_death"}};
    std::string error;
    auto input = hf::ScriptedInput::FromJson(
        {{"events",
          {{{"frame", 30},
            {"target", "Player"},
            {"component", "PlayerHealth"},
            {"call", "ForceDie"}},
           {{"after", died}, {"delayFrames", 185}, {"axis", "Vertical"}, {"value", 1}},
           {{"after", died}, {"delayFrames", 200}, {"key", "Escape"}, {"tap", true}}}}},
        "test", error);
    ASSERT_TRUE(input) << error;
    engine.setInput(std::move(input));
    ASSERT_TRUE(engine.LoadSceneNow("Cabin", &error)) << error;
    // The call comes before the frame's callbacks, so the death begins in the same frame.
    const std::uint64_t death = 30;
    engine.RunFrames(static_cast<int>(death), 1.0f / 60);
    Played p;
    p.lines = engine.trace().lines();
    ASSERT_EQ(p.FirstFrame("player_death", "object", "Player"), static_cast<int>(death));
    engine.RunFrames(static_cast<int>(death + 181 - engine.time().frame), 1.0f / 60);
    p.lines = engine.trace().lines();
    ASSERT_EQ(p.FirstFrame("timeline_stopped", "object", "DeathCutscene"),
              static_cast<int>(death + 180));
    const hf::Vec3 at = engine.scene()->FindByPath("Player")->transform().position();
    engine.RunFrames(static_cast<int>(death + 239 - engine.time().frame), 1.0f / 60);
    ASSERT_EQ(engine.scene()->name(), "Cabin");
    EXPECT_TRUE(PlayerController::isPause);
    EXPECT_EQ(engine.scene()->FindByPath("Player")->transform().position(), at) << "it walked";
    EXPECT_FALSE(engine.scene()->FindByPath("PauseMenu")->GetComponent<hf::Canvas>()->enabled);
    EXPECT_EQ(engine.time().timeScale, 1);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.scene()->name(), "GameOver");
}

// ---- The EnemyLevel's guards ----

TEST(ShippedLevels, TheEnemyLevelFightStrikesThePlayerWhateverTheSeed) {
    // No seed is skipped here, unlike in the Guard1 test: all eight runs must show the flash,
    // whichever guard causes it.
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const Played p = Play("EnemyLevel", "EnemyLevel-fight.json", 1000, seed);
        EXPECT_TRUE(p.Has("anim_play", "state", "Red_Screen_Do")) << "seed " << seed;
    }
}

// A guard stops to strike at its AttackRange: from there its hands must reach the player, or it
// would stand striking the air. Each guard meets the player alone: the other guard and the
// spawner are switched off, since a wanderer that roams or walks into the player between them
// decides whether the hands touch, which is not what this asks.
TEST(ShippedLevels, EachEnemyLevelGuardStrikesThePlayerItStopsInFrontOf) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    const struct {
        const char* name;
        int healthLeft;  // of the player's 50, at 10 a strike
    } guards[] = {{"Guard1", 40}, {"Guard2", 40}};
    for (const auto& [name, healthLeft] : guards) {
        SCOPED_TRACE(name);
        PlayerController::UnPause();
        hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
        engine.trace().KeepInMemory(true);
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("EnemyLevel", &error)) << error;
        hf::Scene& scene = *engine.scene();
        for (const char* other : {"Guard1", "Guard2", "Spawner"})
            if (std::string(other) != name) scene.FindByPath(other)->SetActive(false);
        hf::GameObject* guardObject = scene.FindByPath(name);
        // Six metres ahead of the guard, facing it.
        hf::GameObject* player = scene.FindByPath("Player");
        player->transform().localPosition = guardObject->transform().position() + hf::Vec3(0, 1, 6);
        player->transform().localRotation = hf::EulerToQuat({0, 180, 0});
        const AIController* guard = guardObject->GetComponent<AIController>();
        const Health* health = scene.FindByPath("PlayerHealth")->GetComponent<Health>();
        int frames = 0;
        while (guard->states != AIStates::Attacking && frames < 900) {
            engine.Frame(1.0f / 60);
            ++frames;
        }
        ASSERT_EQ(guard->states, AIStates::Attacking) << "the guard never came to strike";
        engine.RunFrames(5, 1.0f / 60);
        EXPECT_EQ(health->currentHealth, healthLeft);
    }
}

TEST(ShippedLevels, AKilledEnemyLevelGuardEndsTheChase) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    PlayerController::UnPause();
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("EnemyLevel", &error)) << error;
    engine.RunFrames(2, 1.0f / 60);
    hf::GameObject* guard = engine.scene()->FindByPath("Guard1");
    // The chase is set by hand in static state, so the change to IDK below shows the dead guard's
    // effect without a real pursuit.
    PlayerController::playerState = PlayerStates::GettingChased;
    // Invoking the event directly runs what is bound to a guard's death without having to fight it
    // down first.
    guard->GetComponent<AiHealth>()->AfterDie.Invoke();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(guard->GetComponent<AIController>()->states, AIStates::Dead);
    EXPECT_EQ(PlayerController::playerState, PlayerStates::IDK);
    // It goes on ending it while the other guard patrols.
    PlayerController::playerState = PlayerStates::GettingChased;
    // The state was set back to a chase after the guard had died, so this frame shows that the
    // reset is repeated and not done once at death.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(PlayerController::playerState, PlayerStates::IDK);
}

// A copy of the shipped guard told to stop beyond its hands' reach is reported as it enters,
// and the shipped level itself reports nothing of the kind.
TEST(ShippedLevels, AGuardWhoseAttackRangeIsBeyondItsHandsIsReported) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    // The process id keeps test processes that run side by side out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hf-guard-copy-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::filesystem::copy_file(std::string(HUSHFALL_CONTENT_DIR) + "/prefabs/Guard.json",
                               dir / "prefabs/Guard.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine reads it. Near stops at exactly the reach of 1.55 and Far at 1.6, which
    // puts the two guards on either side of the limit.
    std::ofstream(dir / "scenes/Copy.json") << R"({"objects": [
      { "name": "Floor", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "name": "ShakeSource", "components": [ { "type": "TraumaInducer" } ] },
      { "name": "Player", "tag": "Player", "position": [0, 1, 8],
        "components": [ { "type": "CharacterCapsule", "height": 2, "radius": 0.5 },
                        { "type": "PlayerController" } ] },
      { "prefab": "Guard", "name": "Near", "overrides": { "AIController": { "AttackRange": 1.55 } } },
      { "prefab": "Guard", "name": "Far", "position": [3, 0, 0],
        "overrides": { "AIController": { "AttackRange": 1.6 } } } ]})";
    // Keeps the content messages that mention AttackRange, so other content reports do not affect
    // the comparisons.
    auto reports = [](hf::AppEngine& engine) {
        std::vector<std::string> out;
        for (const auto& l : engine.trace().lines())
            if (l["event"] == "content" &&
                l["message"].get<std::string>().find("AttackRange") != std::string::npos)
                out.push_back(l["message"]);
        return out;
    };
    {
        hf::AppEngine engine({dir.string(), "", 1});
        engine.trace().KeepInMemory(true);
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("Copy", &error)) << error;
        engine.RunFrames(3, 1.0f / 60);
        // The whole list is compared, so there must be exactly one report, for Far; a range equal
        // to the reach, as Near has, is accepted.
        EXPECT_EQ(reports(engine),
                  std::vector<std::string>{
                      (dir / "scenes/Copy.json").string() +
                      ": object \"Far\", component AIController, field \"AttackRange\": 1.60 is "
                      "beyond the reach of the attack volume on \"Far/Hands\" (1.55 with the "
                      "player's radius); it would stop and strike the air"});
    }
    {
        // A second engine, built after the first is destroyed, loads the shipped content and goes
        // through the same filter.
        hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
        engine.trace().KeepInMemory(true);
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("EnemyLevel", &error)) << error;
        engine.RunFrames(3, 1.0f / 60);
        EXPECT_TRUE(reports(engine).empty());
    }
    // Both engines have left their blocks by now, so the folder is removed after the last scene
    // that was loaded from it.
    std::filesystem::remove_all(dir);
}

// ---- What a player sees and fights in the levels the game plays ----

// Whether `o` or anything below it is drawn.
bool Drawn(const hf::GameObject& o) {
    if (o.GetComponent<hf::MeshRenderer>()) return true;
    for (const hf::GameObject* c : o.children())
        if (Drawn(*c)) return true;
    return false;
}

// In the shipped level and in the Cabin: everything the player can use is drawn and says what
// it does, the things that matter (a purse, an exit) are drawn, a strike takes about a third of
// the player's health and two or three stick hits fell an enemy.
TEST(ShippedLevels, WhatMattersIsDrawnAndTheFightIsFair) {
    struct Level {
        const char* scene;
        std::vector<const char*> shown;  // objects that must be drawn
    };
    const Level levels[] = {
        {"Cabin", {"GateButton", "Gate", "CoinStash/Purse", "CabinExit"}},
        {"Farmstead",
         {"CellarKey", "CellarButton", "PowerSwitch", "HonestyBox/HonestySlot", "Tape_House",
          "Tape_Cellar", "TapePlayer", "GateButton", "Gate", "Exit", "Scarecrow"}},
    };
    game::RegisterAll(hf::Registry::Get());
    for (const Level& level : levels) {
        SCOPED_TRACE(level.scene);
        hf::test::NavCache cache;
        hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow(level.scene, &error)) << error;
        hf::Scene& scene = *engine.scene();
        for (const char* path : level.shown) {
            const hf::GameObject* o = scene.FindByPath(path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_TRUE(Drawn(*o)) << path << " is not drawn";
        }
        const int key = hf::Layers::NameToLayer("Key");
        const Health* player = nullptr;
        int usable = 0;
        std::vector<const NPCAttack*> strikes;
        std::vector<const AiHealth*> enemies;
        scene.ForEachObject([&](hf::GameObject& o) {
            if (o.tag == "Health" && o.GetComponent<Health>()) player = o.GetComponent<Health>();
            if (const auto* a = o.GetComponent<NPCAttack>()) strikes.push_back(a);
            if (const auto* e = o.GetComponent<AiHealth>()) enemies.push_back(e);
            if (o.layer != key ||
                !(o.GetComponent<InvokerButton>() || o.GetComponent<InvokerSwitch>()))
                return;
            ++usable;
            EXPECT_TRUE(Drawn(o) || (o.parent() && Drawn(*o.parent()))) << o.path();
            const PromptText* says = o.GetComponent<PromptText>();
            EXPECT_TRUE(says && !says->text.empty()) << o.path() << " shows a prompt without words";
        });
        EXPECT_GT(usable, 0);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(strikes.empty());
        for (const NPCAttack* a : strikes) {
            SCOPED_TRACE(a->gameObject().path());
            EXPECT_GE(a->AttackSize * 4, player->maxHealth) << "a strike under a quarter";
            EXPECT_LE(a->AttackSize * 5, player->maxHealth * 2) << "a strike over two fifths";
        }
        const int power = 45;  // the stick's power on a new game
        for (const AiHealth* e : enemies) {
            SCOPED_TRACE(e->gameObject().path());
            ASSERT_TRUE(e->HealthRefernce);
            const int hits = (e->HealthRefernce->maxHealth + power - 1) / power;
            EXPECT_GE(hits, 2);
            EXPECT_LE(hits, 3);
        }
    }
}

// The Cabin's gate: its button opens it once, the gate is then drawn open (slid aside behind the
// wall) and lets the player through, and the prompt says what the button does.
TEST(ShippedLevels, TheCabinsGateOpensOnceAndIsDrawnOpen) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    engine.trace().KeepInMemory(true);
    std::string error;
    // Up to the button, a press, and another once the first has played out.
    auto input =
        hf::ScriptedInput::FromJson({{"events",
                                      {{{"frame", 10}, {"axis", "Vertical"}, {"value", 1}},
                                       {{"frame", 130}, {"axis", "Vertical"}, {"value", 0}},
                                       {{"frame", 140}, {"key", "E"}, {"tap", true}},
                                       {{"frame", 260}, {"key", "E"}, {"tap", true}}}}},
                                    "test", error);
    ASSERT_TRUE(input) << error;
    engine.setInput(std::move(input));
    ASSERT_TRUE(engine.LoadSceneNow("Cabin", &error)) << error;
    engine.RunFrames(139, 1.0f / 60);
    hf::Scene& scene = *engine.scene();
    ASSERT_TRUE(scene.FindByPath("HUD/Prompt")->activeSelf()) << "in front of the button";
    EXPECT_EQ(scene.FindByPath("HUD/Prompt/Label")->GetComponent<hf::Text>()->text,
              "Open the gate");
    engine.RunFrames(261, 1.0f / 60);
    Played p;
    p.lines = engine.trace().lines();
    int opened = 0;
    for (const auto& l : p.lines)
        if (l["event"] == "hook" && l["object"] == "GateButton" && l["hook"] == "OnButtonPressed")
            ++opened;
    EXPECT_EQ(opened, 1) << "a second press replays nothing";
    const hf::GameObject* gate = scene.FindByPath("Gate");
    EXPECT_NEAR(gate->transform().position().x, 3.3f, 1e-4f) << "slid aside";
    EXPECT_NEAR(gate->transform().position().z, 8.55f, 1e-4f) << "behind the wall";
    EXPECT_FALSE(gate->GetComponent<hf::BoxCollider>()->enabled);
}

// The Farmstead's touch controls show while the player plays, and hide while the pause menu is
// open and while a cutscene (the death, the ending) runs.
TEST(ShippedLevels, TheFarmsteadsTouchControlsHideInThePauseMenuAndTheCutscenes) {
    hf::test::NavCache cache;
    game::RegisterAll(hf::Registry::Get());
    hf::AppEngine engine({HUSHFALL_CONTENT_DIR, "", 1});
    std::string error;
    auto input = hf::ScriptedInput::FromJson({{"events",
                                               {{{"frame", 10}, {"key", "Escape"}, {"tap", true}},
                                                {{"frame", 20},
                                                 {"target", "PauseMenu/Resume"},
                                                 {"component", "Button"},
                                                 {"call", "Click"}},
                                                {{"frame", 30},
                                                 {"target", "EndingCutscene"},
                                                 {"component", "Cutscene"},
                                                 {"call", "Run"}}}}},
                                             "test", error);
    ASSERT_TRUE(input) << error;
    engine.setInput(std::move(input));
    ASSERT_TRUE(engine.LoadSceneNow("Farmstead", &error)) << error;
    struct Step {
        int frame;
        bool shown;
    };
    for (const Step s :
         {Step{9, true}, Step{10, false}, Step{20, true}, Step{30, false}, Step{200, false}}) {
        SCOPED_TRACE(s.frame);
        engine.RunFrames(static_cast<int>(s.frame - engine.time().frame), 1.0f / 60);
        EXPECT_EQ(engine.input().touchControlsShown(), s.shown);
    }
}

}  // namespace
