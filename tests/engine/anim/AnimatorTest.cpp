// The animation controller: what it traces, what it refuses, and how its states move on.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

namespace hf {
namespace {

// Sixty of these make one second, so the frame counts below read as times: 15 frames are a quarter
// second and 30 are half a second. Sums of this float are slightly inexact, which is why the clock
// checks use EXPECT_NEAR.
constexpr float kDt = 1.0f / 60;

// Picks out the trace lines whose event name begins with "anim_", in the order they were written.
// Frame and time are erased from a copy, so a test can compare whole lines without knowing when
// they happened. The trace must have been told to keep its lines in memory first.
std::vector<json> AnimLines(Engine& engine) {
    std::vector<json> out;
    for (const json& l : engine.trace().lines()) {
        const std::string e = l["event"];
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a starts-with test.
        if (e.rfind("anim_", 0) != 0) continue;
        json j = l;
        j.erase("frame");
        j.erase("time");
        out.push_back(j);
    }
    return out;
}

// Collects the log lines of level "content" for as long as it lives. The sink is global and holds
// this object's address, so the capture must stay where it is, and two of them at once would
// displace each other. It is declared ahead of the engine so that it outlives it.
struct LogCapture {
    std::vector<std::string> errors;
    LogCapture() {
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "content") errors.emplace_back(line);
        });
    }
    // Drops the lambda before the vector it writes to is destroyed.
    ~LogCapture() { Log::SetSink({}); }
};

TEST(Animator, TracesPlaysAndParameterChangesButNotRepeats) {
    LogCapture log;
    AppEngine engine({});
    // Has to come before the scene is entered, because entering already traces the play of "Idle".
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("T");
    GameObject* o = scene.CreateObject("Npc");
    auto* a = o->AddComponent<Animator>();
    // No default state is named here, and the expected trace begins with "Idle", the first of the
    // list.
    a->states = {{"Idle", 1, true}, {"Walk", 0.8f, true}};
    // "Speed" alone is declared. "See", "Lives" and "Hit" come into being through the first call
    // that sets them.
    a->parameters = {{"Speed", AnimatorParamType::Float, 0}};
    scene.Enter(*o);

    a->SetBool("See", true);
    a->SetBool("See", true);
    a->SetFloat("Speed", 1.5f);
    a->SetFloat("Speed", 1.5f);
    a->SetInt("Lives", 0);  // created at its default: nothing changes
    // Setting a trigger is traced both times, even though it is already set, while the second
    // reset changes nothing and is silent. That gives the three "Hit" lines true, true, false.
    a->SetTrigger("Hit");
    a->SetTrigger("Hit");
    a->ResetTrigger("Hit");
    a->ResetTrigger("Hit");
    a->SetBool("Speed", true);  // a float parameter: refused
    a->Play("Walk");
    a->Play("Walk");
    a->Play("Fly");
    a->Play("Fly");

    // The speed 1.5 is exact in binary, so the float that was set equals the double written here.
    const std::vector<json> expected = {
        {{"event", "anim_play"}, {"object", "Npc"}, {"state", "Idle"}},
        {{"event", "anim_param"},
         {"object", "Npc"},
         {"name", "See"},
         {"type", "bool"},
         {"value", true}},
        {{"event", "anim_param"},
         {"object", "Npc"},
         {"name", "Speed"},
         {"type", "float"},
         {"value", 1.5}},
        {{"event", "anim_param"},
         {"object", "Npc"},
         {"name", "Hit"},
         {"type", "trigger"},
         {"value", true}},
        {{"event", "anim_param"},
         {"object", "Npc"},
         {"name", "Hit"},
         {"type", "trigger"},
         {"value", true}},
        {{"event", "anim_param"},
         {"object", "Npc"},
         {"name", "Hit"},
         {"type", "trigger"},
         {"value", false}},
        {{"event", "anim_play"}, {"object", "Npc"}, {"state", "Walk"}},
    };
    // Comparing the whole list also proves what is absent: no line for "Lives", for the refused
    // bool on "Speed", or for "Fly".
    EXPECT_EQ(AnimLines(engine), expected);
    EXPECT_TRUE(a->IsInState("Walk"));
    // The parameter exists although creating it left no trace line.
    EXPECT_TRUE(a->HasParameter("Lives"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(log.errors.size(), 2u) << "one error per mistake, however often it is repeated";
    EXPECT_NE(log.errors[0].find("\"Speed\" is a float"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[1].find("\"Npc\""), std::string::npos) << log.errors[1];
    EXPECT_NE(log.errors[1].find("\"Fly\""), std::string::npos) << log.errors[1];
}

TEST(Animator, SceneStatesAdvanceOnScaledTimeAndFollowTransitions) {
    // The scene text names its component by the string "Animator", so the types have to be
    // registered before the scene is loaded.
    RegisterEngineTypes(Registry::Get());
    AppEngine engine({});
    // "Walk" and "Hit" each name both a state and a parameter. The trigger leads to "Hit" from any
    // state, "Hit" falls back to "Idle" at its end, and the bool moves between "Idle" and "Walk"
    // in both directions.
    const char* text = R"({"objects": [{"name": "Enemy", "components": [{
        "type": "Animator", "defaultState": "Idle",
        "states": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Hit", "length": 0.25},
                   {"name": "Walk", "length": 0.5, "loop": true}],
        "parameters": [{"name": "Walk", "type": "bool"}, {"name": "Hit", "type": "trigger"}],
        "transitions": [{"from": "any", "to": "Hit", "when": [{"parameter": "Hit"}]},
                        {"from": "Hit", "to": "Idle", "atEnd": true},
                        {"from": "Idle", "to": "Walk", "when": [{"parameter": "Walk"}]},
                        {"from": "Walk", "to": "Idle", "when": [{"parameter": "Walk", "is": false}]}]
    }]}]})";
    engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, "t.json", text, error);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
    auto* a = engine.scene()->FindByPath("Enemy")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->currentState(), "Idle");

    // 30 frames are 0.5 s of the 1.0 s "Idle" state, hence 0.5.
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-3f);
    engine.SetTimeScale(0);
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-3f) << "held still at time scale 0";
    engine.SetTimeScale(1);

    a->SetTrigger("Hit");
    engine.Frame(kDt);
    EXPECT_EQ(a->currentState(), "Hit");
    EXPECT_FALSE(a->GetBool("Hit")) << "the transition uses the trigger up";
    // 15 frames fill the 0.25 s state, and this runs one more. "Walk" is still false, so "Idle" is
    // then kept.
    engine.RunFrames(16, kDt);
    EXPECT_EQ(a->currentState(), "Idle") << "back once the quarter-second state has ended";

    a->SetBool("Walk", true);
    engine.Frame(kDt);
    EXPECT_EQ(a->currentState(), "Walk");
    // 45 frames are 0.75 s, which is 1.5 rounds of the 0.5 s state. One frame is about 0.033 of a
    // round, so the tolerance of 0.01 would still show a clock that is a frame off.
    engine.RunFrames(45, kDt);
    EXPECT_NEAR(a->normalizedTime(), 1.5f, 1e-2f) << "a looping state counts its rounds";

    const json dump = engine.Dump();
    const json& fields = dump["objects"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["currentState"], "Walk");
    // The dump gives the parameter's live value: the scene text declares "Walk" without one, and
    // SetBool made it true.
    EXPECT_EQ(fields["parameters"][0], json({{"name", "Walk"}, {"type", "bool"}, {"value", true}}));
}

// Play of the state that plays: a running or looping state carries on, one that has ended
// starts again, and the trace shows each start.
TEST(Animator, PlayingTheCurrentStateAgainRestartsItOnlyOnceItHasEnded) {
    struct Case {
        const char* state;
        int framesBefore;  // frames between the two plays
        // Whether the second play goes back to time zero and leaves a second anim_play line.
        bool restarts;
        float normalizedAfter;  // right after the second play
        // A state that plays once stops at 1, so "Hit" goes from 14/15 to 1. The looping "Spin"
        // counts on past 1, from 15/15 to 16/15.
        float normalizedOneFrameLater;
    };
    // Both states last a quarter second: 15 frames at 1/60 s.
    const Case cases[] = {
        {"Hit", 14, false, 14.0f / 15, 1},
        {"Hit", 15, true, 0, 1.0f / 15},
        {"Hit", 40, true, 0, 1.0f / 15},
        {"Spin", 15, false, 1, 16.0f / 15},
        {"Spin", 40, false, 40.0f / 15, 41.0f / 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " after " + std::to_string(c.framesBefore));
        // A new engine for every case starts the frame counter at 0, which the expected start
        // frames rely on.
        Engine engine({});
        engine.trace().KeepInMemory(true);
        Scene& scene = engine.NewScene("T");
        GameObject* o = scene.CreateObject("Guard");
        auto* a = o->AddComponent<Animator>();
        a->states = {{"Idle", 1, true}, {"Hit", 0.25f, false}, {"Spin", 0.25f, true}};
        scene.Enter(*o);

        a->Play(c.state);  // frame 0
        engine.RunFrames(c.framesBefore, kDt);
        a->Play(c.state);
        EXPECT_EQ(a->currentState(), c.state);
        // Read before another frame runs, so it shows that Play itself resets the clock.
        EXPECT_NEAR(a->normalizedTime(), c.normalizedAfter, 1e-4f);
        engine.Frame(kDt);
        EXPECT_NEAR(a->normalizedTime(), c.normalizedOneFrameLater, 1e-4f);

        // Reads the trace directly because AnimLines erases the frame number needed here.
        std::vector<std::uint64_t> startFrames;
        for (const json& l : engine.trace().lines())
            if (l["event"] == "anim_play" && l["state"] == c.state)
                startFrames.push_back(l["frame"].get<std::uint64_t>());
        // After n frames the counter stands at n, so a restart after 15 frames gives the list 0,
        // 15.
        const std::vector<std::uint64_t> expected =
            c.restarts ? std::vector<std::uint64_t>{0, static_cast<std::uint64_t>(c.framesBefore)}
                       : std::vector<std::uint64_t>{0};
        EXPECT_EQ(startFrames, expected);
    }
}

// A flinch that goes back: a guard struck while it walks or strikes returns to that state, as
// far into it as it would have got, instead of to a state the transition names; a second blow
// during the flinch still goes back to the walk, and a first state has nothing to go back to.
TEST(Animator, ATransitionBackResumesWhatPlayedBefore) {
    Engine engine({});
    Scene& scene = engine.NewScene("T");
    GameObject* o = scene.CreateObject("Guard");
    auto* a = o->AddComponent<Animator>();
    a->states = {{"Hit", 0.3f, false}, {"Walk", 1, true}, {"Attack", 1, false}};
    AnimatorTransition back;
    back.from = "Hit";
    back.back = true;
    back.atEnd = true;
    a->transitions = {back};
    scene.Enter(*o);  // starts in "Hit", the first state, with nothing before it
    engine.RunFrames(30, kDt);
    EXPECT_EQ(a->currentState(), "Hit");

    struct Case {
        const char* before;
        int framesBefore;
        int secondHitAfter;  // frames into the flinch; 0: none
        const char* after;
        float timeAfter;  // into the state gone back to, once the flinch has ended
    };
    const Case cases[] = {
        {"Walk", 30, 0, "Walk", 0.8f},      // 0.5 s walked, 0.3 s of flinch
        {"Walk", 30, 18, "Walk", 1.1f},     // struck again just as it has gone back
        {"Attack", 48, 0, "Attack", 1.1f},  // ended meanwhile: holds its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.secondHitAfter));
        a->PlayFromStart(c.before);
        engine.RunFrames(c.framesBefore, kDt);
        a->Play("Hit");
        if (c.secondHitAfter) {
            engine.RunFrames(c.secondHitAfter - 1, kDt);
            a->Play("Hit");  // not yet ended: carries on
            engine.RunFrames(1, kDt);
            EXPECT_EQ(a->currentState(), c.before);
            a->Play("Hit");
        }
        engine.RunFrames(18, kDt);
        EXPECT_EQ(a->currentState(), c.after);
        EXPECT_NEAR(a->stateTime(), c.timeAfter, 1e-3f);
    }
}

}  // namespace
// A gate that swings open: the state's rotation and position keys move the object while it
// plays, hold it where the last key left it once it has ended, and a state without keys leaves
// the transform where it was.
TEST(Animator, StatesWithTransformKeysMoveTheirObjectAndHoldItAtTheEnd) {
    RegisterEngineTypes(Registry::Get());
    AppEngine engine({});
    const char* text = R"({"objects": [{"name": "Gate", "position": [1, 0, 2], "components": [{
        "type": "Animator", "defaultState": "Closed",
        "states": [{"name": "Closed", "loop": true},
                   {"name": "Open", "length": 1,
                    "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]],
                    "position": [[0, [1, 0, 2]], [0.5, [1, 1, 2]]]},
                   {"name": "Rest", "loop": true}]
    }]}]})";
    engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
        return LoadSceneFromText(e, name, "t.json", text, error);
    });
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
    GameObject* gate = engine.scene()->FindByPath("Gate");
    auto* a = gate->GetComponent<Animator>();
    engine.RunFrames(10, kDt);
    EXPECT_EQ(gate->transform().localPosition, Vec3(1, 0, 2)) << "no keys: left alone";

    a->Play("Open");
    struct Case {
        int frames;  // frames run since the play
        float yaw, height;
    };
    int ran = 0;
    for (const Case c :
         {Case{15, 22.5f, 0.5f}, Case{30, 45, 1}, Case{60, 90, 1}, Case{120, 90, 1}}) {
        engine.RunFrames(c.frames - ran, kDt);
        ran = c.frames;
        SCOPED_TRACE(c.frames);
        EXPECT_NEAR(gate->transform().localEulerAngles().y, c.yaw, 0.01f);
        EXPECT_NEAR(gate->transform().localPosition.y, c.height, 1e-4f);
    }
    a->Play("Rest");
    engine.RunFrames(10, kDt);
    EXPECT_NEAR(gate->transform().localEulerAngles().y, 90, 0.01f) << "stays open";

    // A key that is not [seconds, [x, y, z]] says so at load.
    const char* bad = R"({"objects": [{"name": "Gate", "components": [{"type": "Animator",
        "states": [{"name": "Open", "rotation": [[0, 90]]}]}]}]})";
    EXPECT_FALSE(LoadSceneFromText(engine, "B", "b.json", bad, error));
    EXPECT_NE(error.find("a \"rotation\" key must be [seconds, [x, y, z]]"), std::string::npos)
        << error;
}

}  // namespace hf
