// The push button: what a press needs (the look ray on the button, the key going down, no
// pending press, a quiet sound), the delay before its actions, the flag written right after
// them, and buttons that miss a piece of their scene content.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Method Invokers/InvokerButton.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/store/SettingsStore.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

struct ButtonSetup {
    float delay = 1;
    const char* clip = "click";  // nullptr: the button has no sound source
    bool animator = true;
    bool disabled = false;
    bool replaySwitchesOn = false;  // OnSaveLoaded calls InvokerDisable(false) on the button
};

// "Button1", 3 units in front of the eye, on the layer "Key"; its actions ping the counter.
json Button(const ButtonSetup& s = {}) {
    json components = json::array();
    components.push_back({{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.1}}});
    if (s.clip) components.push_back({{"type", "AudioSource"}, {"clip", s.clip}});
    if (s.animator)
        components.push_back(
            {{"type", "Animator"},
             {"states", {{{"name", "Idle"}, {"loop", true}}, {{"name", "Pressed"}}}}});
    // The replay does something a designer would see in either case (a hook with nothing bound
    // is not traced): it keeps the button showing, or also switches it back on.
    json replay = json::array({{{"target", "Button1"}, {"call", "SetActive"}, {"arg", true}}});
    if (s.replaySwitchesOn)
        replay.push_back({{"target", "Button1"},
                          {"component", "InvokerButton"},
                          {"call", "InvokerDisable"},
                          {"arg", false}});
    components.push_back(
        {{"type", "InvokerButton"},
         {"DelayToInvoke", s.delay},
         {"DisableInvoker", s.disabled},
         {"OnSaveLoaded", replay},
         {"OnButtonPressed", {{{"target", "Counter"}, {"component", "Probe"}, {"call", "Ping"}}}}});
    return {
        {"name", "Button1"}, {"layer", "Key"}, {"position", {0, 1, 3}}, {"components", components}};
}

// Runs `frames` frames, pressing E in the ones listed (counted from 1), and returns the
// frames, counted the same way, in which the button's actions ran.
std::vector<int> PressAt(DesignedLevel& level, const std::vector<int>& presses, int frames) {
    const int base = static_cast<int>(level.frame());
    for (int f = 1; f <= frames; ++f) {
        if (std::find(presses.begin(), presses.end(), f) != presses.end())
            level.Press();
        else
            level.Frames(1);
    }
    std::vector<int> fired;
    for (int f : level.HookFrames("Button1", "OnButtonPressed")) fired.push_back(f - base);
    return fired;
}

TEST(InvokerButton, APressPlaysAtOnceAndItsActionsRunAfterTheDelayThenTheFlagIsStored) {
    DesignedLevel level;
    level.Load(json::array({Button()}));
    level.Frames(5);
    ASSERT_EQ(level.Ray()->HitObject.get(), level.Find("Button1"));

    level.Press();
    const auto pressed = level.frame();
    EXPECT_EQ(level.Get<hf::Animator>("Button1")->currentState(), "Pressed");
    EXPECT_TRUE(level.Get<hf::AudioSource>("Button1")->isPlaying());

    level.Frames(59);
    EXPECT_EQ(level.Pings(), 0);
    EXPECT_EQ(level.engine.store().GetInt("Button1"), 0);
    level.Frames(1);
    EXPECT_EQ(level.Pings(), 1);
    EXPECT_EQ(level.engine.store().GetInt("Button1"), 1);
    EXPECT_EQ(level.HookFrames("Button1", "OnButtonPressed"), std::vector<int>{int(pressed) + 60});

    // The flag follows the actions, in the same frame.
    const auto story = level.Story([&](const json& l) -> std::string {
        if (l["frame"] != pressed + 60) return "";
        if (l["event"] == "hook") return "hook:" + l["hook"].get<std::string>();
        if (l["event"] == "call") return "call:" + l["call"].get<std::string>();
        if (l["event"] == "store_write") return "store:" + l["key"].get<std::string>();
        return "";
    });
    EXPECT_EQ(story,
              (std::vector<std::string>{"hook:OnButtonPressed", "call:Ping", "store:Button1"}));
}

TEST(InvokerButton, PressesItRefuses) {
    struct Case {
        const char* what;
        ButtonSetup setup;
        float yaw;
        std::vector<int> presses, fired;
    };
    const Case cases[] = {
        {"looking elsewhere", {}, 90, {10}, {}},
        {"looking without the key", {}, 0, {}, {}},
        // The click has ended by frame 50; the delay of 60 frames has not.
        {"again during the delay", {.delay = 1}, 0, {10, 50}, {70}},
        // The delay is over at frame 40, the 1.5 s clack plays until frame 100.
        {"after the delay while the sound plays",
         {.delay = 0.5f, .clip = "clack"},
         0,
         {10, 50, 110},
         {40, 140}},
        {"disabled in the scene", {.disabled = true}, 0, {10}, {}},
        {"a delay of 0: the next frame", {.delay = 0}, 0, {10}, {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignedLevel level;
        level.Load(json::array({Button(c.setup)}));
        level.Look(c.yaw);
        const int base = static_cast<int>(level.frame());
        EXPECT_EQ(PressAt(level, c.presses, 200), c.fired);
        // The flag is written in the frame of the first actions, and only then.
        const auto writes = level.Lines("store_write", "key", "Button1");
        ASSERT_EQ(writes.size(), c.fired.empty() ? 0u : 1u);
        if (!c.fired.empty()) {
            EXPECT_EQ(writes[0]["frame"].get<int>() - base, c.fired[0]);
        }
    }
}

TEST(InvokerButton, DeactivatedDuringItsDelayItDropsThatPressAndTakesTheNextOnceBack) {
    DesignedLevel level;
    level.Load(json::array({Button()}));
    level.Look(0);
    const int base = static_cast<int>(level.frame());
    EXPECT_EQ(PressAt(level, {10}, 30), std::vector<int>{});
    // A hook elsewhere hides the button 20 frames into its 60-frame delay and shows it again.
    level.Find("Button1")->SetActive(false);
    level.Frames(10);
    level.Find("Button1")->SetActive(true);
    // The cut press never runs its actions; a new one is taken and runs them after its delay.
    EXPECT_EQ(PressAt(level, {10}, 100), std::vector<int>{70});
    EXPECT_EQ(level.HookFrames("Button1", "OnButtonPressed"), std::vector<int>{base + 110});
    EXPECT_EQ(level.Pings(), 1);
    EXPECT_EQ(level.Lines("store_write", "key", "Button1").size(), 1u);
}

TEST(InvokerButton, MissingContentIsReportedOnceAndOnlyTheStepThatNeedsItIsSkipped) {
    {
        SCOPED_TRACE("no sound source: silent, and nothing holds the next press back");
        DesignedLevel level;
        level.Load(json::array({Button({.delay = 0.5f, .clip = nullptr})}));
        level.Frames(5);
        EXPECT_EQ(PressAt(level, {10, 41}, 100), (std::vector<int>{40, 71}));
        EXPECT_EQ(level.ContentLinesAbout("\"Button1\" has no AudioSource"), 1);
        EXPECT_EQ(level.Get<hf::Animator>("Button1")->currentState(), "Pressed");
    }
    {
        SCOPED_TRACE("no animator: nothing to report");
        DesignedLevel level;
        level.Load(json::array({Button({.animator = false})}));
        level.Frames(5);
        EXPECT_EQ(PressAt(level, {10}, 100), std::vector<int>{70});
        EXPECT_TRUE(level.contentLines.empty());
    }
    {
        SCOPED_TRACE("no look ray in the scene: it can never be pressed");
        DesignedLevel level;
        level.Load(json::array({Button()}));
        level.Find("Eye")->SetActive(false);
        level.Frames(5);
        EXPECT_EQ(PressAt(level, {10, 20}, 100), std::vector<int>{});
        EXPECT_EQ(level.ContentLinesAbout("\"Button1\" finds no RayCaster"), 1);
    }
}

TEST(InvokerButton, AUsedButtonStartsDisabledAndItsReplayMaySwitchItBackOn) {
    {
        DesignedLevel level;
        level.engine.store().SetInt("Button1", 1);
        level.Load(json::array({Button()}));
        level.Frames(5);
        EXPECT_TRUE(level.Get<InvokerButton>("Button1")->DisableInvoker);
        EXPECT_EQ(level.HookFrames("Button1", "OnSaveLoaded").size(), 1u);
        EXPECT_EQ(PressAt(level, {10}, 100), std::vector<int>{}) << "the actions are not replayed";
    }
    {
        DesignedLevel level;
        level.engine.store().SetInt("Button1", 1);
        level.Load(json::array({Button({.replaySwitchesOn = true})}));
        level.Frames(5);
        EXPECT_FALSE(level.Get<InvokerButton>("Button1")->DisableInvoker);
        EXPECT_EQ(PressAt(level, {10}, 100), std::vector<int>{70});
    }
}

}  // namespace
