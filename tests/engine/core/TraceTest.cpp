// The trace stays readable: a value eased along frame after frame is written when it starts and
// when it settles, a run can keep only the events it asks for, and copies of one template are
// told apart by their ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Services.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace hf {
namespace {

// "frame:value" for every line of `event`, "frame:value!" for a settle line.
std::vector<std::string> Written(const Engine& engine, const std::string& event) {
    std::vector<std::string> out;
    // The cast only gets past trace() not being callable on a const engine; the lines are just
    // read.
    for (const nlohmann::json& l : const_cast<Engine&>(engine).trace().lines()) {
        if (l["event"] != event) continue;
        // A value of 4 settling in frame 5 becomes "5:4!".
        out.push_back(l["frame"].dump() + ":" + l["value"].dump() +
                      (l.contains("settled") ? "!" : ""));
    }
    return out;
}

TEST(Trace, AGlidingValueIsWrittenWhenItStartsAndWhenItSettles) {
    struct Case {
        const char* name;
        // The value set in each frame from frame 1 on; a negative entry sets nothing that frame.
        std::vector<int> frames;
        // A settle line carries the first frame in which nothing changed, not the frame of the
        // last change: steps in frames 1 to 4 settle as "5:4!". A lone change gets no settle line,
        // as its value is already written.
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"one change is one line", {5, -1, -1}, {"1:5"}},
        {"a glide: its first step, then its last once a frame held still",
         {1, 2, 3, 4, -1, -1},
         {"1:1", "5:4!"}},
        {"two steps", {1, 2, -1}, {"1:1", "3:2!"}},
        {"a pause of one frame ends the glide; the next change starts another",
         {1, 2, -1, 7, 8, -1},
         {"1:1", "3:2!", "4:7", "6:8!"}},
        {"changes two frames apart are each written", {1, -1, 2, -1, 3, -1}, {"1:1", "3:2", "5:3"}},
        {"still gliding at the end of the run: settled as the trace closes",
         {1, 2, 3},
         {"1:1", "3:3!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case restarts the frame count, so entry 0 of `frames` always falls
        // in frame 1.
        Engine engine{EngineConfig{}};
        engine.trace().KeepInMemory(true);
        engine.NewScene("T");
        for (int v : c.frames) {
            // The frame advances before the value is set, so the value belongs to the frame just
            // begun.
            engine.Frame(1.0f / 60);
            if (v >= 0) engine.trace().EmitGliding("bar", "bar", {{"value", v}});
        }
        // Needed for the case that ends while gliding: 2 and 3 were held back, and closing writes
        // the last of them as "3:3!". It must come before the lines are read.
        engine.trace().Close();
        EXPECT_EQ(Written(engine, "bar"), c.written);
    }
}

TEST(Trace, ChangesInTheFirstFrameOfAGlideAreAllWrittenAndKeysGlideApart) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    engine.NewScene("T");
    Trace& trace = engine.trace();
    engine.Frame(1.0f / 60);
    // A bar set twice in one frame from rest (drained, then refilled) writes both.
    trace.EmitGliding("a", "bar", {{"value", 1}});
    // The first argument is the key that glides, the second the event name written. This is still
    // the frame in which "a" left rest, so the value is written at once and not held back.
    trace.EmitGliding("a", "bar", {{"value", 2}});
    trace.EmitGliding("b", "other", {{"value", 10}});
    engine.Frame(1.0f / 60);
    trace.EmitGliding("a", "bar", {{"value", 3}});
    // Frame 2 continues the glide, so both changes are held back and the later one replaces 3.
    // Only 4 is written, when frame 3 passes without a change to "a".
    trace.EmitGliding("a", "bar", {{"value", 4}});
    engine.Frame(1.0f / 60);
    // "b" was still throughout frame 2, so this is a fresh start, written at once without a settle
    // mark, whatever "a" is doing.
    trace.EmitGliding("b", "other", {{"value", 11}});
    engine.Frame(1.0f / 60);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(Written(engine, "bar"), (std::vector<std::string>{"1:1", "1:2", "3:4!"}));
    EXPECT_EQ(Written(engine, "other"), (std::vector<std::string>{"1:10", "3:11"}));
}

TEST(Trace, ANewSceneSettlesWhatWasGliding) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    engine.NewScene("T");
    engine.Frame(1.0f / 60);
    engine.trace().EmitGliding("bar", "bar", {{"value", 1}});
    engine.Frame(1.0f / 60);
    engine.trace().EmitGliding("bar", "bar", {{"value", 2}});
    // The event alone triggers the settling; no scene is really loaded here. The held value 2 is
    // written in frame 2, not in frame 3 as it would be after a still frame.
    engine.trace().Emit("scene_loaded", {{"scene", "Next"}});
    engine.Frame(1.0f / 60);
    // Without the scene event this would continue the glide from frame 2 and be held back. As the
    // glide has been closed, 9 starts a new one and is written at once.
    engine.trace().EmitGliding("bar", "bar", {{"value", 9}});
    EXPECT_EQ(Written(engine, "bar"), (std::vector<std::string>{"1:1", "2:2!", "3:9"}));
    const auto& lines = engine.trace().lines();
    // Both start at 0, so a trace without a scene_loaded line fails the strict comparison below.
    // That the settle line exists is already shown by "2:2!" above.
    std::size_t settled = 0, loaded = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("settled")) settled = i;
        if (lines[i]["event"] == "scene_loaded") loaded = i;
    }
    EXPECT_LT(settled, loaded) << "the old scene's value settles before the new scene begins";
}

TEST(Trace, KeepOnlyDropsEveryOtherEvent) {
    Engine engine{EngineConfig{}};
    engine.trace().KeepInMemory(true);
    // The filter matches event names, not gliding keys: "x" is not listed, yet its line is kept
    // because its event is "bar". It covers plain and gliding events alike.
    engine.trace().KeepOnly({"keep", "bar"});
    engine.trace().Emit("keep");
    engine.trace().Emit("drop");
    engine.trace().EmitGliding("x", "bar", {{"value", 1}});
    engine.trace().EmitGliding("y", "baz", {{"value", 1}});
    std::vector<std::string> events;
    for (const nlohmann::json& l : engine.trace().lines()) events.push_back(l["event"]);
    EXPECT_EQ(events, (std::vector<std::string>{"keep", "bar"}));
}

// Two wanderers copied from one template share their paths; the lines about them carry each
// copy's id (the one its object_created line gave), and the lines about level objects do not.
TEST(Trace, LinesAboutCopiesCarryTheCopysId) {
    AppEngine engine({});
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("Level");
    auto animated = [](GameObject& o) {
        o.AddComponent<Animator>()->states = {AnimatorState{"Idle", 1, true, {}}};
    };
    GameObject* wanderer = scene.CreateTemplate("Wanderer");
    animated(*wanderer);
    animated(*scene.CreateObject("Body", wanderer));
    GameObject* door = scene.CreateObject("Door");
    animated(*door);
    scene.Enter(*door);
    GameObject* first = scene.Instantiate(*wanderer);
    GameObject* second = scene.Instantiate(*wanderer);
    engine.Frame(1.0f / 60);

    std::vector<std::string> played;
    for (const nlohmann::json& l : engine.trace().lines())
        if (l["event"] == "anim_play")
            played.push_back(l["object"].get<std::string>() +
                             (l.contains("id") ? "#" + l["id"].dump() : ""));
    std::sort(played.begin(), played.end());
    const auto id = [](const GameObject* o) { return "#" + std::to_string(o->id()); };
    std::vector<std::string> expected = {"Door", "Wanderer" + id(first), "Wanderer" + id(second),
                                         "Wanderer/Body" + id(first->children()[0]),
                                         "Wanderer/Body" + id(second->children()[0])};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(played, expected);
}

}  // namespace
}  // namespace hf
