// The saved-state flags of the button, the trigger area and the look trigger: a flag is the
// value 1 under the object's own name, and a level loaded with it set replays OnSaveLoaded and
// starts the invoker disabled, also after the game was closed and opened again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Scripts/Method Invokers/InvokerButton.h"
#include "Scripts/Method Invokers/InvokerPlayerLook.h"
#include "Scripts/Method Invokers/InvokerTrigger.h"
#include "engine/store/SettingsStore.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::test::DesignedLevel;
using json = nlohmann::json;

// A button on a panel straight ahead of the eye, a trigger area behind the player's back, and
// a poster to the eye's right. Every replay sets the counter's count; every action pings it.
json Invokers() {
    return json::parse(R"([
        { "name": "Panel", "position": [0, 1, 3], "children": [
            { "name": "Button1", "layer": "Key", "components": [
                { "type": "BoxCollider", "size": [0.5, 0.5, 0.1] },
                { "type": "AudioSource", "clip": "click" },
                { "type": "InvokerButton", "DelayToInvoke": 0.5,
                  "OnSaveLoaded": [ { "target": "Counter", "component": "Probe", "call": "SetCount", "arg": 1 } ],
                  "OnButtonPressed": [ { "target": "Counter", "component": "Probe", "call": "Ping" } ] } ] } ] },
        { "name": "Area1", "position": [0, 1, -10], "components": [
            { "type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true },
            { "type": "InvokerTrigger",
              "OnSaveLoaded": [ { "target": "Counter", "component": "Probe", "call": "SetCount", "arg": 1 } ],
              "OnEnterTriggerArea": [ { "target": "Counter", "component": "Probe", "call": "Ping" } ] } ] },
        { "name": "Poster1", "position": [3, 1, 0], "components": [
            { "type": "BoxCollider", "size": [0.1, 1, 1] },
            { "type": "InvokerPlayerLook",
              "OnSaveLoaded": [ { "target": "Counter", "component": "Probe", "call": "SetCount", "arg": 1 } ],
              "OnPlayerLookEnter": [ { "target": "Counter", "component": "Probe", "call": "Ping" } ] } ] },
        { "name": "Player", "tag": "Player", "position": [0, 1, 0],
          "components": [ { "type": "CharacterCapsule" } ] }
    ])");
}

struct Kind {
    const char* key;
    const char* path;
    bool (*disabled)(DesignedLevel&);
};
const Kind kKinds[] = {
    {"Button1", "Panel/Button1",
     [](DesignedLevel& l) { return l.Get<InvokerButton>("Panel/Button1")->DisableInvoker; }},
    {"Area1", "Area1",
     [](DesignedLevel& l) { return l.Get<InvokerTrigger>("Area1")->DisableInvoker; }},
    {"Poster1", "Poster1",
     [](DesignedLevel& l) { return l.Get<InvokerPlayerLook>("Poster1")->DisableInvoker; }},
};

// Uses every invoker once: presses the button, walks into the area, looks at the poster.
void UseEverything(DesignedLevel& level) {
    level.Frames(5);
    level.Press();
    level.Frames(40);
    level.Find("Player")->transform().setPosition({0, 1, -10});
    level.Frames(3);
    level.Look(90);
}

TEST(SavedFlags, OnlyTheValueOneReplaysAndDisables) {
    for (const Kind& k : kKinds) {
        for (const std::optional<int> stored :
             {std::optional<int>(), std::optional(0), std::optional(1), std::optional(2)}) {
            SCOPED_TRACE(std::string(k.key) + " stored " +
                         (stored ? std::to_string(*stored) : "nothing"));
            DesignedLevel level;
            if (stored) level.engine.store().SetInt(k.key, *stored);
            level.Load(Invokers());
            level.Frames(5);
            const bool set = stored == 1;
            EXPECT_EQ(level.HookFrames(k.path, "OnSaveLoaded").size(), set ? 1u : 0u);
            EXPECT_EQ(k.disabled(level), set);
            // A replayed invoker fires nothing when used; the others fire once each.
            UseEverything(level);
            EXPECT_EQ(level.Pings(), set ? 2 : 3);
        }
    }
}

TEST(SavedFlags, AResumedGameReplaysWhatWasUsedBeforeTheGameClosed) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / "hf-flags-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string store = dir + "/settings.db";
    {
        DesignedLevel level(store);
        level.Load(Invokers());
        UseEverything(level);
        EXPECT_EQ(level.Pings(), 3);
        // Under each object's own name, not its path.
        for (const Kind& k : kKinds) EXPECT_EQ(level.engine.store().GetInt(k.key), 1) << k.key;
    }
    {
        DesignedLevel level(store);
        level.Load(Invokers());
        level.Frames(1);
        for (const Kind& k : kKinds) {
            EXPECT_EQ(level.HookFrames(k.path, "OnSaveLoaded"), std::vector<int>{1}) << k.key;
            EXPECT_TRUE(k.disabled(level)) << k.key;
        }
        EXPECT_EQ(level.Get<hf::test::Probe>("Counter")->count, 1);
        UseEverything(level);
        EXPECT_EQ(level.Pings(), 0);
    }
    fs::remove_all(dir);
}

}  // namespace
