// The trigger area on real trigger volumes: who counts, the flag written right after the enter
// hook, exits that write nothing, and an area that was entered before the level loaded.
#include <gtest/gtest.h>

#include "Scripts/Method Invokers/InvokerTrigger.h"
#include "engine/store/SettingsStore.h"
#include "helpers/DesignedLevel.h"

namespace {

using hf::Vec3;
using hf::test::DesignedLevel;
using json = nlohmann::json;

// The box is 4 units wide around z = 10, so it spans z from 8 to 12. kOutside, at z = 0, is well
// clear of it even with the width of a capsule.
constexpr Vec3 kInside{0, 1, 10};
constexpr Vec3 kOutside{0, 1, 0};

// "Area1", a 4-unit trigger box around kInside; a player and a guard (both capsules) outside.
json AreaLevel(const std::string& tag = "Player", bool disabled = false, Vec3 playerAt = kOutside) {
    // Entering calls Ping and leaving calls SetCount, so exits do not add to Pings() and the
    // entries can be counted alone.
    json area = {
        {"type", "InvokerTrigger"},
        {"Tag", tag},
        {"DisableInvoker", disabled},
        {"OnEnterTriggerArea", {{{"target", "Counter"}, {"component", "Probe"}, {"call", "Ping"}}}},
        {"OnExitTriggerArea",
         {{{"target", "Counter"}, {"component", "Probe"}, {"call", "SetCount"}, {"arg", 1}}}},
        // Shows a replay in the trace: a hook with nothing bound is not traced.
        {"OnSaveLoaded", {{{"target", "Area1"}, {"call", "SetActive"}, {"arg", true}}}}};
    // The tag parameter changes only what the area looks for. Player and Guard keep their own
    // tags, so a test picks who counts by pairing a tag with the object it moves.
    return json::array(
        {{{"name", "Area1"},
          {"position", {kInside.x, kInside.y, kInside.z}},
          {"components",
           {{{"type", "BoxCollider"}, {"size", {4, 4, 4}}, {"isTrigger", true}}, area}}},
         {{"name", "Player"},
          {"tag", "Player"},
          {"position", {playerAt.x, playerAt.y, playerAt.z}},
          {"components", {{{"type", "CharacterCapsule"}}}}},
         {{"name", "Guard"},
          {"tag", "Enemy"},
          {"position", {6, 1, 0}},
          {"components", {{{"type", "CharacterCapsule"}}}}}});
}

// Puts the object at its new place in one jump. The area notices only on a physics step, which a
// single frame need not contain, so a few frames follow. The name must exist in the level, since
// the found object is used directly.
void MoveTo(DesignedLevel& level, const char* who, Vec3 at) {
    level.Find(who)->transform().setPosition(at);
    level.Frames(3);
}

TEST(InvokerTrigger, TheFlagFollowsTheEnterHookExitsWriteNothingAndEveryEntryFires) {
    DesignedLevel level;
    level.Load(AreaLevel());
    level.Frames(5);
    MoveTo(level, "Player", kInside);
    const auto enters = level.HookFrames("Area1", "OnEnterTriggerArea");
    // An assertion that ends the test, because enters[0] is read below.
    ASSERT_EQ(enters.size(), 1u);
    const auto story = level.Story([&](const json& l) -> std::string {
        if (l["frame"] != enters[0]) return "";
        const std::string e = l["event"];
        if (e == "trigger_enter") return e;
        if (e == "hook") return "hook:" + l["hook"].get<std::string>();
        if (e == "call") return "call:" + l["call"].get<std::string>();
        if (e == "store_write") return "store:" + l["key"].get<std::string>();
        return "";
    });
    // The physics report comes first, then the hook with its action, and the flag last. Writing
    // the flag before the hook would swap the final two entries and fail here.
    EXPECT_EQ(story, (std::vector<std::string>{"trigger_enter", "hook:OnEnterTriggerArea",
                                               "call:Ping", "store:Area1"}));

    // With the entry above, these moves make two entries and two exits in all.
    MoveTo(level, "Player", kOutside);
    MoveTo(level, "Player", kInside);
    MoveTo(level, "Player", kOutside);
    EXPECT_EQ(level.HookFrames("Area1", "OnEnterTriggerArea").size(), 2u);
    EXPECT_EQ(level.HookFrames("Area1", "OnExitTriggerArea").size(), 2u);
    EXPECT_EQ(level.Pings(), 2);
    // Two entries and two exits leave a single write in the trace: the exits add none, and neither
    // does the second entry.
    EXPECT_EQ(level.Lines("store_write", "key", "Area1").size(), 1u);
    EXPECT_EQ(level.engine.store().GetInt("Area1"), 1);
    EXPECT_FALSE(level.Get<InvokerTrigger>("Area1")->DisableInvoker) << "an entry never disables";
}

// Each case walks one object in and out again. The flag is expected to be 1 exactly where an enter
// hook fired, including the case that is disabled later.
TEST(InvokerTrigger, OnlyTheTaggedCountAndADisabledAreaIgnoresEntriesAndExits) {
    struct Case {
        const char* what;
        std::string tag;
        const char* who;
        bool disabledInScene, disabledWhileInside;
        size_t enters, exits;
        int flag;
    };
    const Case cases[] = {
        {"a guard with the default tag", "Player", "Guard", false, false, 0, 0, 0},
        {"a guard when the area wants enemies", "Enemy", "Guard", false, false, 1, 1, 1},
        {"the player, the area disabled in the scene", "Player", "Player", true, false, 0, 0, 0},
        {"the player, the area disabled while inside", "Player", "Player", false, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignedLevel level;
        level.Load(AreaLevel(c.tag, c.disabledInScene));
        level.Frames(5);
        MoveTo(level, c.who, kInside);
        // Switched off between the entry and the exit: the enter hook and the flag have already
        // happened and stay, so only the exit is lost, giving 1 enter, 0 exits and a flag of 1.
        if (c.disabledWhileInside) level.Get<InvokerTrigger>("Area1")->InvokerDisable(true);
        MoveTo(level, c.who, kOutside);
        EXPECT_EQ(level.HookFrames("Area1", "OnEnterTriggerArea").size(), c.enters);
        EXPECT_EQ(level.HookFrames("Area1", "OnExitTriggerArea").size(), c.exits);
        EXPECT_EQ(level.engine.store().GetInt("Area1"), c.flag);
    }
}

// The stored flag has to be honoured before physics can report the player. If the area read it
// only in its first-frame start, the enter hook would fire again for an area already used.
TEST(InvokerTrigger, AnAreaEnteredBeforeTheLoadIsDisabledBeforeTheFirstPhysicsStep) {
    // At 30 frames a second the first frame holds a physics step, which comes before the
    // areas' first-frame start: the player standing inside is reported before any start ran.
    constexpr float kSlowFrame = 1.0f / 30;
    struct Case {
        int stored;
        size_t enters, replays;
        bool disabled;
    };
    const Case cases[] = {
        {1, 0, 1, true},
        // Entered in this visit, not before it: nothing to replay.
        {0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DesignedLevel level;
        // Set before Load, so the level finds the value as an earlier visit would have left it.
        level.engine.store().SetInt("Area1", c.stored);
        level.Load(AreaLevel("Player", false, kInside));
        // Runs the engine directly to choose the frame length, since level.Frames uses the shorter
        // frames of 60 a second.
        level.engine.RunFrames(5, kSlowFrame);
        const auto enters = level.HookFrames("Area1", "OnEnterTriggerArea");
        EXPECT_EQ(enters.size(), c.enters);
        if (!enters.empty()) {
            // Frame 1 proves that the entry really arrived in the first frame, the situation this
            // test depends on. With a later entry the order of start and physics would go
            // untested.
            EXPECT_EQ(enters[0], 1);
        }
        EXPECT_EQ(level.HookFrames("Area1", "OnSaveLoaded").size(), c.replays);
        EXPECT_EQ(level.Get<InvokerTrigger>("Area1")->DisableInvoker, c.disabled);
        // Both cases end at 1 for different reasons: in the first the stored flag is simply kept,
        // in the second the entry wrote it.
        EXPECT_EQ(level.engine.store().GetInt("Area1"), 1);
    }
}

}  // namespace
