// Render state: timelines that report their stop on game time, and fog and sky values that
// reach the engine's dump.
#include <gtest/gtest.h>

#include "app/Services.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/render/Lighting.h"
#include "engine/render/Timeline.h"
#include "engine/scene/SceneLoader.h"
#include "helpers/Probe.h"

namespace hf {
namespace {

// At time scale 1, sixty frames of this step make one second of game time: a 0.5 s timeline lasts
// 30 frames and a cue at 0.25 s falls near frame 15. The frame counts in the tests below rest on
// that.
constexpr float kDt = 1.0f / 60;

// Each case gets a fresh engine and scene, and runs 60 frames, one second, which is twice the
// timeline's 0.5 s. An unpaused timeline has therefore ended well before the checks, and a paused
// one has had every chance to end wrongly.
TEST(Timeline, ReportsItsStopAtTheEndOnGameTimeOrWhenStopped) {
    struct Case {
        const char* what;
        float timeScale;
        int stopAtFrame;  // -1: never stopped by hand
        // Expected number of stop reports, checked on three channels: the OnStopped hook (pings),
        // the code listener (heard) and the trace. Zero also means the timeline still plays at the
        // end.
        int stops;
        int cueCount;  // what the cue at 0.25 s wrote, 0 when it did not fire
    };
    // Stopping before frame 10 leaves frames 0 to 9, about 0.17 s, so the cue at 0.25 s has not
    // been reached and the count stays 0.
    const Case cases[] = {{"runs to its end", 1, -1, 1, 7},
                          {"game paused", 0, -1, 0, 0},
                          {"stopped early", 1, 10, 1, 0}};
    // The cue writes 7 into the probe's count and the stop adds a ping, so the two effects can be
    // told apart on one probe.
    const char* text = R"({"objects": [
        {"name": "Log", "components": [{"type": "Probe"}]},
        {"name": "Cutscene", "components": [{"type": "TimelinePlayer", "duration": 0.5,
            "cues": [{"time": 0.25, "actions": [
                {"target": "Log", "component": "Probe", "call": "SetCount", "arg": 7}]}],
            "OnStopped": [{"target": "Log", "component": "Probe", "call": "Ping"}]}]}]})";
    // The scene text names its components by type, so the types are registered before the scene is
    // loaded.
    test::RegisterTestTypes();
    RegisterEngineTypes(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppEngine engine({});
        engine.trace().KeepInMemory(true);
        engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
            return LoadSceneFromText(e, name, "t.json", text, error);
        });
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
        auto* probe = engine.scene()->FindByPath("Log")->GetComponent<test::Probe>();
        auto* player = engine.scene()->FindByPath("Cutscene")->GetComponent<TimelinePlayer>();
        int heard = 0;
        // Checks that the listener is handed the very player it was added to, as well as how often
        // it is called.
        player->AddStoppedListener([&](TimelinePlayer& p) {
            EXPECT_EQ(&p, player);
            ++heard;
        });

        engine.SetTimeScale(c.timeScale);
        player->Play();
        for (int f = 0; f < 60; ++f) {
            if (f == c.stopAtFrame) player->Stop();
            engine.Frame(kDt);
        }
        // Skipped for the paused case: that timeline still plays, so a stop here would be its
        // first and would spoil the expected zero.
        if (c.stops) player->Stop();  // already stopped: reports nothing more

        EXPECT_EQ(probe->pings, c.stops);
        EXPECT_EQ(heard, c.stops);
        EXPECT_EQ(probe->count, c.cueCount);
        EXPECT_EQ(player->isPlaying(), c.stops == 0);
        int traced = 0;
        // The comparison yields a bool, which adds 1 for each matching line.
        for (const json& l : engine.trace().lines()) traced += l["event"] == "timeline_stopped";
        EXPECT_EQ(traced, c.stops);
    }
}

// A timeline started by a cue at time 0 of one that plays on creation (a scene's opener) plays
// whether it is listed after its starter, and so is not created yet when asked, or before it.
// A stop asked for before its creation takes the play back.
TEST(Timeline, APlayAskedForBeforeItIsCreatedSurvivesItsCreation) {
    struct Case {
        const char* what;
        bool starterFirst;
        bool stopped;  // the starter's cue stops it again at once
    };
    const Case cases[] = {{"the starter listed first", true, false},
                          {"the started one listed first", false, false},
                          {"asked to play and to stop before its creation", true, true}};
    test::RegisterTestTypes();
    RegisterEngineTypes(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The explicit array keeps the cue's actions a list even with one entry, so the Stop can
        // be appended after the Play and runs second.
        json starterCue =
            json::array({{{"target", "Intro"}, {"component", "TimelinePlayer"}, {"call", "Play"}}});
        if (c.stopped)
            starterCue.push_back(
                {{"target", "Intro"}, {"component", "TimelinePlayer"}, {"call", "Stop"}});
        const json log = {{"name", "Log"}, {"components", {{{"type", "Probe"}}}}};
        // The starter plays on creation and its only cue is at time 0, so Intro is asked to play
        // while the scene is still loading. With its own 0.1 s it is over long before Intro's 0.5
        // s are.
        const json starter = {{"name", "Starter"},
                              {"components",
                               {{{"type", "TimelinePlayer"},
                                 {"duration", 0.1},
                                 {"playOnAwake", true},
                                 {"cues", {{{"time", 0}, {"actions", starterCue}}}}}}}};
        // Intro has no playOnAwake, so it plays only when the starter asks. Its start shows as a
        // ping and its stop as a count of 1.
        const json intro = json::parse(R"({"name": "Intro", "components": [
            {"type": "TimelinePlayer", "duration": 0.5,
             "cues": [{"time": 0, "actions": [
                 {"target": "Log", "component": "Probe", "call": "Ping"}]}],
             "OnStopped": [{"target": "Log", "component": "Probe", "call": "SetCount",
                            "arg": 1}]}]})");
        const json objects = c.starterFirst ? json{log, starter, intro} : json{log, intro, starter};
        const std::string text = json{{"objects", objects}}.dump();
        AppEngine engine({});
        engine.trace().KeepInMemory(true);
        engine.setSceneBuilder([&](Engine& e, const std::string& name, std::string& error) {
            return LoadSceneFromText(e, name, "t.json", text, error);
        });
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("T", &error)) << error;
        auto* probe = engine.scene()->FindByPath("Log")->GetComponent<test::Probe>();
        auto* played = engine.scene()->FindByPath("Intro")->GetComponent<TimelinePlayer>();
        // Runs expected of Intro: none when the stop took the play back. The later checks all
        // derive from it.
        const int runs = c.stopped ? 0 : 1;
        EXPECT_EQ(played->isPlaying(), runs == 1);
        EXPECT_EQ(probe->pings, runs) << "its cue at 0 fires once per run";
        // Half a second of game time from the frame after the load: the 30th frame.
        engine.RunFrames(29, kDt);
        // After 29 frames about 0.483 s have passed, so a run still plays and has reported no
        // stop.
        EXPECT_EQ(played->isPlaying(), runs == 1);
        EXPECT_EQ(probe->count, 0);
        engine.Frame(kDt);
        EXPECT_FALSE(played->isPlaying());
        // A play that was taken back reports no stop either, so the count stays 0 in that case.
        EXPECT_EQ(probe->count, runs) << "a run reports its stop";
        EXPECT_EQ(probe->pings, runs);
        // Only Intro's lines are counted, since the starter's own play is traced too.
        int plays = 0;
        for (const json& l : engine.trace().lines())
            plays += l["event"] == "timeline_play" && l["object"] == "Intro";
        EXPECT_EQ(plays, runs);
    }
}

TEST(Lighting, FogAndSkyReachTheEngineDump) {
    std::vector<std::string> errors;
    // The sink outlives this scope unless replaced, and it holds a reference to the local list.
    // The test uses no ASSERT, which would return early and skip the reset at the end.
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "content") errors.emplace_back(line);
    });
    AppEngine engine({});
    engine.trace().KeepInMemory(true);
    Scene& scene = engine.NewScene("T");
    GameObject* o = scene.CreateObject("Lighting");
    auto* lighting = o->AddComponent<SceneLighting>();
    // The fields are filled in before the object enters the scene, and the dump below shows that
    // entering applies them to the engine's fog and sky.
    lighting->fog = true;
    lighting->fogColor = {0.1f, 0.2f, 0.3f, 1};
    lighting->fogDensity = 0.05f;
    lighting->skyExposure = 0.7f;
    scene.Enter(*o);

    json eng = engine.Dump()["engine"];
    EXPECT_EQ(eng["fog"]["enabled"], true);
    EXPECT_FLOAT_EQ(eng["fog"]["color"][2].get<float>(), 0.3f);
    EXPECT_FLOAT_EQ(eng["fog"]["density"].get<float>(), 0.05f);
    EXPECT_FLOAT_EQ(eng["skyExposure"].get<float>(), 0.7f);

    lighting->SetSkyExposure(1.25f);
    EXPECT_FLOAT_EQ(Sky::GetSkyFloat("_Exposure"), 1.25f);
    Sky::SetSkyFloat("_Tint", 3);
    // The refused value 3 is not kept: the unknown property reads as 0, and one content message is
    // logged.
    EXPECT_EQ(Sky::GetSkyFloat("_Tint"), 0);
    EXPECT_EQ(errors.size(), 1u) << "an unknown sky property is a mistake to hear about";
    Fog::SetDensity(-1);
    Fog::SetEnabled(false);

    eng = engine.Dump()["engine"];
    EXPECT_EQ(eng["fog"]["enabled"], false);
    EXPECT_EQ(eng["fog"]["density"], 0) << "density is never negative";
    EXPECT_FLOAT_EQ(eng["skyExposure"].get<float>(), 1.25f);

    std::vector<std::string> events;
    for (const json& l : engine.trace().lines()) {
        const std::string e = l["event"];
        if (e == "fog" || e == "sky") events.push_back(e);
    }
    // Entering the scene gives the first fog and sky, the new exposure the second sky, and the
    // density and enabled calls the last two fogs. The refused "_Tint" leaves no event.
    EXPECT_EQ(events, (std::vector<std::string>{"fog", "sky", "sky", "fog", "fog"}));
    Log::SetSink({});
}

}  // namespace
}  // namespace hf
