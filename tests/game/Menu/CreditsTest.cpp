// The credits and the ending: holding a key speeds the credits' game time up, releasing it slows
// them down from the next frame, the next scene starts at normal speed, scene names go through
// the engine's plain-name check, and the ending loads the credits.
#include <gtest/gtest.h>

#include "Scripts/Menu/Credits.h"
#include "Scripts/Menu/Ending.h"
#include "engine/render/Timeline.h"
#include "engine/ui/Widgets.h"
#include "game/FlowLevel.h"

namespace {

using namespace hf;
using hf::test::FlowLevel;
using hf::test::json;

// The credits roll for ten seconds of game time, then end themselves. The menu has nothing that
// sets the time scale of its own.
struct Roll : FlowLevel {
    explicit Roll(const json& credits = json::object(), bool creditsFirst = true) {
        json c = {{"type", "Credits"}};
        c.update(credits);
        const json holder = {{"name", "Credits"}, {"components", {c}}};
        const json roll = {
            {"name", "Roll"},
            {"components",
             {{{"type", "TimelinePlayer"},
               {"duration", 10.0},
               {"playOnAwake", true},
               {"OnStopped",
                {{{"target", "Credits"}, {"component", "Credits"}, {"call", "EndCredit"}}}}}}}};
        Write("Credits", creditsFirst ? json::array({holder, roll}) : json::array({roll, holder}));
        Write("Menu", json::array({{{"name", "Menu"}}}));
        Load("Credits");
    }
    // The frame in which the scene `name` was last loaded, 0 if only before the first frame.
    std::uint64_t loadedAt(const std::string& name) const {
        std::uint64_t at = 0;
        for (const json& l : Lines("scene_loaded"))
            if (l["scene"] == name) at = l["frame"];
        return at;
    }
};

TEST(Credits, HoldingAnyKeyRunsTheCreditsAtSkipSpeedAndTheMenuStartsAtNormalSpeed) {
    struct Case {
        const char* what;
        json credits;
        KeyCode key;         // held from the first frame on (None: nothing)
        const char* button;  // a named button held instead
        std::uint64_t menuAt;
        bool creditsFirst = true;  // the credits' frame runs before the roll's, or after it
    };
    // Ten seconds at 1/60 s: 600 frames. The first frame runs at 1 and sets the skip speed for
    // the next: 1/60 + 120 x 5/60 covers ten seconds in frame 121.
    const Case cases[] = {
        {"nothing held", json::object(), KeyCode::None, nullptr, 600},
        {"a key held", json::object(), KeyCode::C, nullptr, 121},
        {"an on-screen button held", json::object(), KeyCode::None, "Jump", 121},
        {"a key held, SkipSpeed 2", {{"SkipSpeed", 2}}, KeyCode::Space, nullptr, 301},
        {"a key held, the roll first", json::object(), KeyCode::C, nullptr, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roll l(c.credits, c.creditsFirst);
        if (c.key != KeyCode::None) l.input->SetKey(c.key, true);
        if (c.button) l.input->SetButton(c.button, true);
        l.Frames(static_cast<int>(c.menuAt));
        EXPECT_EQ(l.loadedAt("Menu"), c.menuAt);
        EXPECT_EQ(l.scene().name(), "Menu");
        // The menu's first frame runs at normal speed, the key still held.
        l.Frames(1);
        EXPECT_EQ(l.engine->time().timeScale, 1);
        EXPECT_FLOAT_EQ(l.engine->time().deltaTime, hf::test::kFlowFrame);
        EXPECT_TRUE(l.Lines("log").empty());
    }
}

TEST(Credits, ReleasingTheKeyReturnsToNormalSpeedInTheNextFrame) {
    Roll l;
    l.input->SetKey(KeyCode::C, true);
    l.Frames(30);
    l.input->SetKey(KeyCode::C, false);
    l.Frames(1);  // frame 31 sees the key up; its own time was scaled before
    EXPECT_FLOAT_EQ(l.engine->time().deltaTime, 5 * hf::test::kFlowFrame);
    l.Frames(1);
    EXPECT_FLOAT_EQ(l.engine->time().deltaTime, hf::test::kFlowFrame);
    std::vector<std::pair<std::uint64_t, float>> scales;
    for (const json& line : l.Lines("time_scale"))
        scales.emplace_back(line["frame"], line["value"]);
    EXPECT_EQ(scales, (std::vector<std::pair<std::uint64_t, float>>{{1, 5}, {31, 1}}));
    // Frame 1 at 1, frames 2 to 31 at 5, frame 32 at 1 again.
    EXPECT_NEAR(l.Get<TimelinePlayer>("Roll")->time(), (1 + 30 * 5 + 1) / 60.0f, 1e-4);
}

TEST(Credits, SceneNamesGoThroughThePlainNameCheckAndABadOneLeavesTheCreditsAtNormalSpeed) {
    struct Case {
        const char* name;
        const char* error;  // the start of the log line
    };
    const Case cases[] = {{"../Menu", "scene \"../Menu\": not a valid scene name"},
                          {"scenes/Menu", "scene \"scenes/Menu\": not a valid scene name"},
                          {".Menu", "scene \".Menu\": not a valid scene name"},
                          {"", "scene \"\": not a valid scene name"},
                          {"Lobby", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Roll l(json{{"SceneName", c.name}});
        l.input->SetKey(KeyCode::C, true);
        l.Frames(130);
        EXPECT_EQ(l.scene().name(), "Credits");
        EXPECT_FALSE(l.Get<Credits>("Credits")->CanSkip);
        EXPECT_EQ(l.engine->time().timeScale, 1);
        const auto logs = l.Lines("log");
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0]["level"], "error");
        const std::string message = logs[0]["message"];
        if (*c.error)
            EXPECT_EQ(message, c.error);
        else
            EXPECT_NE(message.find("no such scene file (scene \"Lobby\")"), std::string::npos)
                << message;
    }
}

TEST(Ending, EndGameLoadsTheCreditsAtTheEndOfTheFrame) {
    Roll l;
    l.Write("Level",
            json::array(
                {{{"name", "End"},
                  {"components",
                   {{{"type", "Ending"}},
                    {{"type", "Button"},
                     {"OnClick",
                      {{{"target", "End"}, {"component", "Ending"}, {"call", "EndGame"}}}}}}}}}));
    l.Load("Level");
    l.Frames(3);
    l.Get<Button>("End")->Click();
    EXPECT_EQ(l.scene().name(), "Level");
    l.Frames(1);
    EXPECT_EQ(l.scene().name(), "Credits");
    EXPECT_EQ(l.loadedAt("Credits"), 4u);
}

}  // namespace
