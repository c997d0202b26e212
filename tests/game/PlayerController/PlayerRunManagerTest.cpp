// Run stamina: the drain and refill of the bar, the cooldown that starts at 1 or less, the many
// cooldowns of a bar that stays low of which only the first grants running back, and the
// controller's run gate obeying it.
//
// Most cases run at 64 frames a second with the running flag written by the test (no controller
// in the level): every figure is then a whole number of 1/32 units, exact in floats, so the
// frame in which the bar reaches 1 is fixed.
#include <gtest/gtest.h>

#include "Scripts/PlayerController/PlayerController.h"
#include "Scripts/PlayerController/PlayerRunManager.h"
#include "engine/ui/Widgets.h"
#include "helpers/DesignedLevel.h"
#include "helpers/PlayerRig.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

constexpr float kFrame = 1.0f / 64;
constexpr int kCooldownFrames = 320;  // 5 seconds

struct Stamina {
    DesignedLevel level;
    hf::Slider* bar = nullptr;
    PlayerRunManager* manager = nullptr;

    Stamina(float min, float max, float start) {
        PlayerController::CanRun = true;
        PlayerController::isRunning = false;
        level.Load(json::array(
            {{{"name", "Bar"},
              {"components",
               {{{"type", "Slider"}, {"minValue", min}, {"maxValue", max}, {"value", start}}}}},
             {{"name", "Stamina"},
              {"components", {{{"type", "PlayerRunManager"}, {"slider", "Bar"}}}}}}));
        bar = level.Get<hf::Slider>("Bar");
        manager = level.Get<PlayerRunManager>("Stamina");
    }
    int frame() const { return static_cast<int>(level.engine.time().frame); }
    void Frames(int n, bool running) {
        for (int i = 0; i < n; ++i) {
            PlayerController::isRunning = running;
            level.engine.Frame(kFrame);
        }
    }
    // Runs until the run permission is withdrawn; the frame, or -1 after `limit` frames.
    int UntilCooldown(bool running, int limit = 700) {
        for (int i = 0; i < limit; ++i) {
            Frames(1, running);
            if (!PlayerController::CanRun) return frame();
        }
        return -1;
    }
    int limits() {
        return static_cast<int>(level.engine.sequences().runningFor(*manager, "Limit"));
    }
};

TEST(PlayerRunManager, TheCooldownStartsInTheFirstFrameAtOneOrLess) {
    struct Case {
        const char* what;
        float min, max, start;
        bool running;
        int cooldownAt;  // -1: never
    };
    const Case cases[] = {
        // Net 2 units a second: 10 - 288 / 32 is exactly 1.
        {"a full bar of 10, running", 0, 10, 10, true, 288},
        {"a full bar of 10, walking", 0, 10, 10, false, -1},
        {"a bar whose minimum is 2", 2, 10, 10, true, -1},
        {"just above 1 after the first refill", 0, 10, 1, false, -1},
        {"exactly 1 after the first refill", 0, 10, 1 - 1.0f / 32, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stamina s(c.min, c.max, c.start);
        const int at = s.UntilCooldown(c.running);
        EXPECT_EQ(at, c.cooldownAt);
        if (at < 0) continue;
        EXPECT_FALSE(s.manager->CanDecrease);
        s.Frames(kCooldownFrames - 1, c.running);
        EXPECT_FALSE(PlayerController::CanRun) << "frame " << s.frame();
        s.Frames(1, c.running);
        EXPECT_TRUE(PlayerController::CanRun) << "frame " << s.frame();
        EXPECT_TRUE(s.manager->CanDecrease);
    }
}

TEST(PlayerRunManager, DuringTheCooldownTheBarOnlyRefillsAndDrainsAgainAfterIt) {
    Stamina s(0, 10, 10);
    ASSERT_EQ(s.UntilCooldown(true), 288);
    EXPECT_EQ(s.bar->value, 1);
    s.Frames(100, true);
    EXPECT_EQ(s.bar->value, 1 + 100.0f / 32) << "running, but no drain";
    s.Frames(188, true);
    EXPECT_EQ(s.bar->value, 10) << "full 4.5 seconds into the cooldown";
    EXPECT_FALSE(PlayerController::CanRun);
    s.Frames(kCooldownFrames - 288, true);
    EXPECT_TRUE(PlayerController::CanRun);
    s.Frames(1, true);
    EXPECT_EQ(s.bar->value, 10 - 1.0f / 32);
}

TEST(PlayerRunManager, OfManyCooldownsTheFirstToEndStopsTheRestAndGrantsRunningOnce) {
    // 0.5 + k / 32 is at most 1 for the first 16 frames: one cooldown starts in each.
    Stamina s(0, 10, 0.5f);
    s.Frames(16, false);
    EXPECT_EQ(s.limits(), 16);
    s.Frames(1, false);
    EXPECT_EQ(s.limits(), 16);
    s.Frames(kCooldownFrames - 17, false);
    EXPECT_FALSE(PlayerController::CanRun);
    EXPECT_EQ(s.limits(), 16);
    s.Frames(1, false);  // frame 321: the first, started in frame 1, ends
    EXPECT_TRUE(PlayerController::CanRun);
    EXPECT_EQ(s.limits(), 0);

    // Withdrawn by another owner now, it stays withdrawn: no later cooldown grants it back.
    PlayerController::CanRun = false;
    s.Frames(40, false);
    EXPECT_FALSE(PlayerController::CanRun);
}

TEST(PlayerRunManager, UnPauseGrantsRunningAtOnceButTheBarCannotDrainUntilTheCooldownEnds) {
    Stamina s(0, 10, 10);
    ASSERT_EQ(s.UntilCooldown(true), 288);
    s.Frames(60, true);
    PlayerController::UnPause();
    EXPECT_TRUE(PlayerController::CanRun);
    EXPECT_FALSE(s.manager->CanDecrease);
    s.Frames(40, true);
    EXPECT_EQ(s.bar->value, 1 + 100.0f / 32);
    s.Frames(kCooldownFrames - 100, true);
    EXPECT_TRUE(s.manager->CanDecrease);
}

TEST(PlayerRunManager, AtTimeScaleZeroNothingMoves) {
    Stamina s(0, 10, 10);
    ASSERT_EQ(s.UntilCooldown(true), 288);
    s.Frames(10, true);
    const float held = s.bar->value;
    s.level.engine.SetTimeScale(0);
    s.Frames(1000, true);
    EXPECT_EQ(s.bar->value, held);
    EXPECT_FALSE(PlayerController::CanRun);
    s.level.engine.SetTimeScale(1);
    s.Frames(kCooldownFrames - 11, true);
    EXPECT_FALSE(PlayerController::CanRun);
    s.Frames(1, true);
    EXPECT_TRUE(PlayerController::CanRun);
}

TEST(PlayerRunManager, WithoutABarRunningIsNotLimitedAndItSaysSoOnce) {
    PlayerController::CanRun = true;
    DesignedLevel level;
    level.Load(json::parse(
        R"([{ "name": "Stamina", "components": [ { "type": "PlayerRunManager" } ] }])"));
    for (int i = 0; i < 600; ++i) {
        PlayerController::isRunning = true;
        level.engine.Frame(kFrame);
    }
    EXPECT_TRUE(PlayerController::CanRun);
    EXPECT_EQ(level.ContentLinesAbout(
                  "\"Stamina\", component PlayerRunManager, field \"slider\": left empty"),
              1);
}

TEST(PlayerRunManager, TheControllerWalksDuringTheCooldownAndRunsAgainAfterIt) {
    hf::test::PlayerRig rig;
    rig.AddPlayer();
    auto* bar = rig.scene.CreateObject("Bar")->AddComponent<hf::Slider>();
    bar->maxValue = 10;
    bar->value = 3;
    rig.scene.Enter(bar->gameObject());
    auto* stamina = rig.scene.CreateObject("Stamina")->AddComponent<PlayerRunManager>();
    stamina->slider = bar;
    rig.scene.Enter(stamina->gameObject());
    rig.Settle();

    rig.input->SetAxis("Vertical", 1);
    rig.input->SetKey(hf::KeyCode::LeftShift, true);
    ASSERT_GT(rig.Until([] { return PlayerController::isRunning; }, 10), 0);
    ASSERT_GT(rig.Until([] { return !PlayerController::CanRun; }, 120), 0);
    // From the next frame the gate refuses: walking speed, however long the key is held.
    for (int i = 0; i < 290; ++i) {
        rig.Frames(1);
        ASSERT_FALSE(PlayerController::isRunning) << "frame " << i;
        ASSERT_EQ(rig.controller->vertical, rig.controller->WalkingValue);
    }
    ASSERT_GT(rig.Until([] { return PlayerController::isRunning; }, 20), 0);
    EXPECT_TRUE(PlayerController::CanRun);
}

TEST(PlayerRunManager, TheBreathPantsOnceAsTheStaminaRunsOut) {
    struct Case {
        const char* what;
        json breath;        // the manager's Breath field, or null to leave it empty
        const char* heard;  // the object whose source pants
    };
    const Case cases[] = {
        {"left empty: the player's child Breath", nullptr, "Player/Breath"},
        {"set in the scene", "Lungs", "Lungs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerController::CanRun = true;
        json manager = {{"type", "PlayerRunManager"}, {"slider", "Bar"}};
        if (!c.breath.is_null()) manager["Breath"] = c.breath;
        const json pant = {{{"type", "AudioSource"}, {"clip", "pant"}}};
        DesignedLevel level;
        // Below 1 for a quarter of a second: a cooldown starts in each of those frames.
        level.Load(json::array(
            {{{"name", "Sounds"},
              {"components",
               {{{"type", "AudioClips"}, {"clips", {{{"name", "pant"}, {"silence", 2}}}}}}}},
             {{"name", "Player"},
              {"tag", "Player"},
              {"children", {{{"name", "Breath"}, {"components", pant}}}}},
             {{"name", "Lungs"}, {"components", pant}},
             {{"name", "Bar"},
              {"components",
               {{{"type", "Slider"}, {"minValue", 0}, {"maxValue", 10}, {"value", 0.5}}}}},
             {{"name", "Stamina"}, {"components", {manager}}}}));
        const int start = static_cast<int>(level.engine.time().frame);
        level.engine.RunFrames(64, kFrame);
        std::vector<std::pair<int, std::string>> heard;
        for (const json& line : level.engine.trace().lines())
            if (line["event"] == "sound_play")
                heard.emplace_back(line["frame"].get<int>() - start, line["object"]);
        EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{1, c.heard}}));
    }
}

}  // namespace
