// The two-state switch: its start-up announcement of the scene state, toggles and the block
// after each, several pending delays that each fire their own hook, and switches without an
// animator or a sound.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/Method Invokers/InvokerSwitch.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

struct SwitchSetup {
    bool on = false;
    int delay = 2;
    const char* clip = "click";  // nullptr: no sound source
    bool animator = true;
    bool disabled = false;
};

// "Switch1", 3 units in front of the eye.
json Switch(const SwitchSetup& s = {}) {
    json components = json::array();
    components.push_back({{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.1}}});
    if (s.clip) components.push_back({{"type", "AudioSource"}, {"clip", s.clip}});
    if (s.animator)
        components.push_back({{"type", "Animator"},
                              {"states", {{{"name", "Idle"}, {"loop", true}}}},
                              {"parameters", {{{"name", "isOn"}, {"type", "bool"}}}}});
    // Each hook keeps the switch on, as a designer's would light a lamp: a hook with nothing
    // bound is not traced.
    const json keepOn =
        json::array({{{"target", "Switch1"}, {"call", "SetActive"}, {"arg", true}}});
    components.push_back({{"type", "InvokerSwitch"},
                          {"is_ON", s.on},
                          {"DelayToInvoke", s.delay},
                          {"DisableInvoker", s.disabled},
                          {"OnButtonPressed_ON", keepOn},
                          {"OnButtonPressed_OFF", keepOn}});
    return {
        {"name", "Switch1"}, {"layer", "Key"}, {"position", {0, 1, 3}}, {"components", components}};
}

// Which hook fired in which frame, as "ON@121", in the order they fired.
std::vector<std::string> Fired(DesignedLevel& level) {
    return level.Story([](const json& l) -> std::string {
        if (l["event"] != "hook" || l["object"] != "Switch1") return "";
        const std::string hook = l["hook"];
        return (hook == "OnButtonPressed_ON" ? "ON@" : "OFF@") + std::to_string(int(l["frame"]));
    });
}

// Runs the level up to frame `last`, pressing E in the frames listed.
void PressAt(DesignedLevel& level, const std::vector<int>& frames, int last) {
    while (static_cast<int>(level.frame()) < last) {
        const int next = static_cast<int>(level.frame()) + 1;
        if (std::find(frames.begin(), frames.end(), next) != frames.end())
            level.Press();
        else
            level.Frames(1);
    }
}

TEST(InvokerSwitch, AtStartItPlaysItsSoundAndFiresItsSceneStatesHookAfterTheDelay) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        DesignedLevel level;
        level.Load(json::array({Switch({.on = on})}));
        PressAt(level, {}, 300);
        EXPECT_EQ(Fired(level), std::vector<std::string>{on ? "ON@121" : "OFF@121"});
        const auto plays = level.Lines("sound_play", "object", "Switch1");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0]["frame"], 1);
        EXPECT_EQ(level.Get<hf::Animator>("Switch1")->GetBool("isOn"), on);
        EXPECT_EQ(level.Get<InvokerSwitch>("Switch1")->is_ON, on);
    }
}

TEST(InvokerSwitch, EachPendingDelayClearsTheBlockAndFiresItsOwnHook) {
    DesignedLevel level;
    level.Load(json::array({Switch({.on = false})}));
    // A toggle during the start-up delay leaves two delays pending. The start-up one ends
    // first and lifts the block, so a press at 122 is taken while the toggle's hook still waits.
    PressAt(level, {31, 100, 122}, 400);
    EXPECT_EQ(Fired(level), (std::vector<std::string>{"OFF@121", "ON@151", "OFF@242"}));
    EXPECT_FALSE(level.Get<InvokerSwitch>("Switch1")->is_ON);
}

TEST(InvokerSwitch, AToggleBlocksTheNextForItsWholeDelay) {
    // Toggled at 130; its hook runs after the frame callbacks of 250, so a press in 250 is
    // still refused and one in 251 is taken.
    struct Case {
        int second;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {190, {"OFF@121", "ON@250"}},
        {250, {"OFF@121", "ON@250"}},
        {251, {"OFF@121", "ON@250", "OFF@371"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        DesignedLevel level;
        level.Load(json::array({Switch({.on = false})}));
        PressAt(level, {130, c.second}, 400);
        EXPECT_EQ(Fired(level), c.fired);
    }
}

TEST(InvokerSwitch, DeactivatedDuringItsDelayItDropsThatHookAndTakesTheNextToggleOnceBack) {
    DesignedLevel level;
    level.Load(json::array({Switch({.on = false})}));
    // Turned on at 130; its hook would run at 250, but the switch is hidden from 150 to 160.
    PressAt(level, {130}, 150);
    level.Find("Switch1")->SetActive(false);
    PressAt(level, {}, 160);
    level.Find("Switch1")->SetActive(true);
    PressAt(level, {170}, 400);
    EXPECT_EQ(Fired(level), (std::vector<std::string>{"OFF@121", "OFF@290"}));
    EXPECT_FALSE(level.Get<InvokerSwitch>("Switch1")->is_ON);
}

TEST(InvokerSwitch, AStillPlayingSoundDoesNotHoldItBack) {
    DesignedLevel level;
    level.Load(json::array({Switch({.delay = 0, .clip = "clack"})}));
    PressAt(level, {10, 12}, 20);
    EXPECT_EQ(Fired(level), (std::vector<std::string>{"OFF@2", "ON@11", "OFF@13"}));
    EXPECT_EQ(level.Lines("sound_play", "object", "Switch1").size(), 3u);
}

TEST(InvokerSwitch, ADisabledSwitchIgnoresPressesButHooksStillTurnIt) {
    DesignedLevel level;
    level.Load(json::array({Switch({.delay = 1, .disabled = true})}));
    PressAt(level, {10, 80}, 100);
    EXPECT_EQ(Fired(level), std::vector<std::string>{"OFF@61"});
    level.Get<InvokerSwitch>("Switch1")->TurnOn();
    PressAt(level, {}, 200);
    EXPECT_EQ(Fired(level), (std::vector<std::string>{"OFF@61", "ON@160"}));
    EXPECT_TRUE(level.Get<hf::Animator>("Switch1")->GetBool("isOn"));
}

TEST(InvokerSwitch, WithoutAnAnimatorOrASoundItStillTurnsAndSaysSoOnce) {
    DesignedLevel level;
    level.Load(json::array({Switch({.delay = 0, .clip = nullptr, .animator = false})}));
    PressAt(level, {10, 20, 30}, 40);
    EXPECT_EQ(Fired(level), (std::vector<std::string>{"OFF@2", "ON@11", "OFF@21", "ON@31"}));
    EXPECT_EQ(level.ContentLinesAbout("\"Switch1\" has no Animator"), 1);
    EXPECT_EQ(level.ContentLinesAbout("\"Switch1\" has no AudioSource"), 1);
}

}  // namespace
