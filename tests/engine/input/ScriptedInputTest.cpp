// Scripted input timelines: when entries fire, what held, down and limited values read frame by
// frame, calls resolved against the scene of the moment, and the messages for bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "helpers/PlayerRig.h"

namespace hf {
namespace {

using json = nlohmann::json;
// Builds input timelines as JSON, installs them as an engine's input, runs frames, and compares
// what the keys, axes and called objects show with what each entry should do. Entries fire by
// frame, by game or real time, or after a matching trace line, and a firing entry writes an
// "input" trace line of its own. Table tests use a fresh engine for each case; the
// ScriptedInputScene fixture adds a test component, collects error lines and keeps the trace in
// memory. Faults found while loading come back as a null result with a message, while faults met
// when an entry fires are logged and the timeline goes on.
constexpr float kDt = 1.0f / 60;

// Records the argument of every Open call; Lift takes a height of 0 or more.
class ScriptedGate : public Component {
    HF_COMPONENT(ScriptedGate)
public:
    static void Describe(TypeBuilder<ScriptedGate>& t) {
        // The {0} is the lowest argument Lift accepts. It is checked when a timeline is loaded, so
        // an entry with -5 is refused before any frame runs.
        t.Op("Open", &ScriptedGate::Open).Op("Lift", &ScriptedGate::Lift, {0});
    }
    void Open(std::string how) { opened.push_back(how); }
    void Lift(int height) { lifted.push_back(height); }
    std::vector<std::string> opened;
    std::vector<int> lifted;
};
HF_DEFINE_COMPONENT(ScriptedGate, ::hf::Component)

ScriptedInput& Install(Engine& engine, const json& doc) {
    std::string error;
    // The file name is only a label for messages here; the document is already in memory.
    auto input = ScriptedInput::FromJson(doc, "timeline.json", error);
    // An exception fails the test at once with the loader's message, so a mistake in a test's own
    // timeline does not show up as a wrong key reading.
    if (!input) throw std::runtime_error(error);
    // Taken before the move, because the engine owns the input afterwards. Moving the pointer does
    // not move the object, so the reference holds for as long as the engine keeps this input.
    ScriptedInput& ref = *input;
    engine.setInput(std::move(input));
    return ref;
}

using Sampler = std::function<std::string(const Input&)>;

// "." up, "D" went down this frame, "h" held since an earlier frame.
Sampler Key(KeyCode k) {
    return [k](const Input& in) {
        // Asks for the held state first, so a key that was pressed and let go before the frame
        // reads as up. A key that went down this frame is also held, which is why "D" is tested
        // before "h".
        return std::string(!in.GetKey(k) ? "." : in.GetKeyDown(k) ? "D" : "h");
    };
}
Sampler Axis(std::string name) {
    return [name](const Input& in) {
        // Default stream formatting gives the short forms used in the tables: 1, -0.5, 2.5.
        std::ostringstream s;
        s << in.GetAxis(name);
        return s.str();
    };
}
Sampler Any() {
    return [](const Input& in) { return std::string(in.AnyKey() ? "x" : "."); };
}

struct TimelineCase {
    const char* name;
    json events;
    Sampler sample;
    // The number of tokens also sets how many frames the case runs.
    std::string expected;  // one token per frame, from frame 1
    float dt = kDt;
    // Scales game time but not real time; 0 is a paused game.
    float timeScale = 1;
};

TEST(ScriptedInput, ReadsFrameByFrameAsTheTimelineSays) {
    // An axis with "frames" 2 set in frame 2 reads its value in frames 2 and 3 and is 0 from frame
    // 4. In the paused case game time stays at 0, so the entry at 0.05 s never fires, while real
    // time goes 0.02, 0.04, 0.06 and the tap comes in frame 3; each token there is the A key
    // followed by Escape.
    const TimelineCase cases[] = {
        {"a held key is down only in the frame it went down",
         {{{"frame", 2}, {"key", "E"}, {"held", true}},
          {{"frame", 4}, {"key", "E"}, {"held", false}},
          {{"frame", 5}, {"key", "E"}, {"held", true}}},
         Key(KeyCode::E),
         ". D h . D h"},
        {"a tap is down in its frame and up in the next",
         {{{"frame", 2}, {"key", "Mouse0"}, {"tap", true}}},
         Key(KeyCode::Mouse0),
         ". D . ."},
        {"a later entry in the tap's frame keeps the key held",
         {{{"frame", 2}, {"key", "Space"}, {"tap", true}},
          {{"frame", 2}, {"key", "Space"}, {"held", true}}},
         Key(KeyCode::Space),
         ". D h h"},
        {"a key tapped in two frames in a row goes down in each",
         {{{"frame", 2}, {"key", "Escape"}, {"tap", true}},
          {{"frame", 3}, {"key", "Escape"}, {"tap", true}}},
         Key(KeyCode::Escape),
         ". D D ."},
        {"a held key let go and pressed again before a frame goes down again",
         {{{"frame", 2}, {"key", "E"}, {"held", true}},
          {{"frame", 3}, {"key", "E"}, {"held", false}},
          {{"frame", 3}, {"key", "E"}, {"held", true}}},
         Key(KeyCode::E),
         ". D D h"},
        {"a tap of a held key is a new press, and lets go in the next frame",
         {{{"frame", 2}, {"key", "LeftShift"}, {"held", true}},
          {{"frame", 4}, {"key", "LeftShift"}, {"tap", true}}},
         Key(KeyCode::LeftShift),
         ". D h D ."},
        {"a held entry in the frame after a tap keeps the tap's press down",
         {{{"frame", 2}, {"key", "Space"}, {"tap", true}},
          {{"frame", 3}, {"key", "Space"}, {"held", true}}},
         Key(KeyCode::Space),
         ". D h h"},
        {"a key pressed and let go before a frame was never down",
         {{{"frame", 2}, {"key", "E"}, {"held", true}},
          {{"frame", 2}, {"key", "E"}, {"held", false}}},
         Key(KeyCode::E),
         ". . ."},
        {"a tapped button counts as any key for one frame",
         {{{"frame", 2}, {"button", "Jump"}, {"tap", true}}},
         Any(),
         ". x ."},
        {"an axis holds until changed",
         {{{"frame", 2}, {"axis", "Vertical"}, {"value", 1}},
          {{"frame", 4}, {"axis", "Vertical"}, {"value", -0.5}}},
         Axis("Vertical"),
         "0 1 1 -0.5 -0.5"},
        {"an axis with frames returns to 0 after them",
         {{{"frame", 2}, {"axis", "Mouse X"}, {"value", 2.5}, {"frames", 2}}},
         Axis("Mouse X"),
         "0 2.5 2.5 0 0"},
        {"a later change cancels a pending return to 0",
         {{{"frame", 1}, {"axis", "Mouse Y"}, {"value", 3}, {"frames", 3}},
          {{"frame", 2}, {"axis", "Mouse Y"}, {"value", 1}}},
         Axis("Mouse Y"),
         "3 1 1 1 1"},
        {"a time entry fires in the first frame at or past its time",
         // 0.02 s steps sum to just under 0.1 in frame 5; it still counts as 0.1.
         {{{"time", 0.1}, {"key", "W"}, {"held", true}}},
         Key(KeyCode::W),
         ". . . . D h",
         0.02f},
        {"paused: game time stands still, real time runs",
         {{{"time", 0.05}, {"key", "A"}, {"held", true}},
          {{"realTime", 0.05}, {"key", "Escape"}, {"tap", true}}},
         [](const Input& in) { return Key(KeyCode::A)(in) + Key(KeyCode::Escape)(in); },
         ".. .. .D ..",
         0.02f,
         0},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppEngine engine({});
        engine.NewScene("T");
        engine.SetTimeScale(c.timeScale);
        Install(engine, {{"events", c.events}});
        std::istringstream want(c.expected);
        std::string token, got;
        while (want >> token) {
            engine.Frame(c.dt);
            // Read after the frame has run, so each token shows the state that the components saw
            // during that frame.
            got += (got.empty() ? "" : " ") + c.sample(engine.input());
        }
        EXPECT_EQ(got, c.expected);
    }
}

class ScriptedInputScene : public ::testing::Test {
protected:
    ScriptedInputScene() {
        // The loader looks component names up when it reads a file, so without this the timelines
        // that name ScriptedGate would be refused as an unknown type.
        Registry::Get().Add<ScriptedGate>();
        // Keeps error lines and drops the other levels, so a test can compare the list exactly.
        Log::SetSink([this](std::string_view level, std::string_view line) {
            if (level == "error") errors.emplace_back(line);
        });
        // Without this the trace holds no lines to look at afterwards, and Traced would come back
        // empty.
        engine.trace().KeepInMemory(true);
    }
    // The sink writes into this fixture. This body runs before the members are destroyed, and
    // errors goes before engine, so a line logged during the engine's teardown would otherwise
    // reach a list that is already gone.
    ~ScriptedInputScene() override { Log::SetSink({}); }

    std::vector<json> Traced(const std::string& event) {
        std::vector<json> out;
        for (const json& l : engine.trace().lines())
            if (l["event"] == event) out.push_back(l);
        return out;
    }

    AppEngine engine{EngineConfig{}};
    std::vector<std::string> errors;
};

TEST_F(ScriptedInputScene, CallResolvesInTheSceneLoadedWhenItFires) {
    // Loads although no scene exists yet: the component type and the operation are checked now,
    // the target path when the entry fires.
    Install(engine, {{"events",
                      {{{"frame", 2},
                        {"target", "Hall/Door"},
                        {"component", "ScriptedGate"},
                        {"call", "Open"},
                        {"arg", "slowly"}}}}});
    // The scene is built after the timeline was loaded, as after a scene change.
    Scene& scene = engine.NewScene("Later");
    auto* gate = scene.Spawn("Door", scene.Spawn("Hall"))->AddComponent<ScriptedGate>();
    engine.Frame(kDt);
    // Nothing happens in frame 1; the entry belongs to frame 2.
    EXPECT_TRUE(gate->opened.empty());
    engine.Frame(kDt);
    EXPECT_EQ(gate->opened, std::vector<std::string>{"slowly"});
    EXPECT_TRUE(errors.empty());

    const auto input = Traced("input");
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0]["frame"], 2);
    // Entries are numbered from 0 in file order, in trace lines as in error messages.
    EXPECT_EQ(input[0]["entry"], 0);
    EXPECT_EQ(input[0]["call"], "Open");
    // The call itself leaves a line of its own beside the "input" line, naming the object by its
    // full path.
    const auto calls = Traced("call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["object"], "Hall/Door");
}

TEST_F(ScriptedInputScene, ActivateAndSetActiveEntriesSwitchTheObject) {
    GameObject* enemy = engine.NewScene("T").Spawn("Enemy");
    // Two ways to write the same switch: the short "activate" field, and a call of SetActive,
    // which needs no component because it is an operation of the object.
    Install(engine,
            {{"events",
              {{{"frame", 1}, {"target", "Enemy"}, {"activate", false}},
               {{"frame", 3}, {"target", "Enemy"}, {"call", "SetActive"}, {"arg", true}}}}});
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        engine.Frame(kDt);
        seen += enemy->activeSelf() ? "1" : "0";
    }
    // Off in frame 1, still off in frame 2 where no entry fires, and on again in frame 3.
    EXPECT_EQ(seen, "001");
}

TEST_F(ScriptedInputScene, UnresolvableCallsLogAndTheTimelineGoesOn) {
    Scene& scene = engine.NewScene("T");
    // Two objects with one path make that path ambiguous. The entry is then refused; neither of
    // the two is picked.
    scene.Spawn("Twin");
    scene.Spawn("Twin");
    scene.Spawn("Plain");
    Install(engine, {{"events",
                      {{{"frame", 1}, {"target", "Ghost"}, {"call", "SetActive"}, {"arg", true}},
                       {{"frame", 1}, {"target", "Twin"}, {"activate", false}},
                       {{"frame", 1},
                        {"target", "Plain"},
                        {"component", "ScriptedGate"},
                        {"call", "Open"},
                        {"arg", "x"}},
                       {{"frame", 2}, {"key", "E"}, {"held", true}}}}});
    engine.Frame(kDt);
    engine.Frame(kDt);
    // The key entry of frame 2 still works after three failures in frame 1.
    EXPECT_TRUE(engine.input().GetKeyDown(KeyCode::E));
    ASSERT_EQ(errors.size(), 3u);
    // The second entry was written as "activate" but is reported as a SetActive call, the
    // operation it stands for.
    const char* expected[] = {
        "timeline.json: entry 0: cannot call \"SetActive\" on \"Ghost\": "
        "no object at path \"Ghost\"",
        "timeline.json: entry 1: cannot call \"SetActive\" on \"Twin\": "
        "path \"Twin\" is ambiguous",
        "timeline.json: entry 2: cannot call \"Open\" on \"Plain\": "
        "object \"Plain\" has no ScriptedGate component"};
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the message may go on after the expected text.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u) << errors[i];
}

TEST_F(ScriptedInputScene, QuitEntryEndsTheRunAfterItsFrame) {
    engine.NewScene("T");
    Install(engine, {{"events", {{{"frame", 3}, {"quit", true}}}}});
    engine.RunFrames(10, kDt);
    EXPECT_TRUE(engine.quitRequested());
    // The frame in which the entry fires is counted and finished; the other seven of the ten are
    // not run.
    EXPECT_EQ(engine.time().frame, 3u);
}

TEST_F(ScriptedInputScene, BadFilesNameTheFileTheEntryAndTheField) {
    struct BadCase {
        std::string text;
        // Compared as a prefix, so the parser's own words may follow, as they can after "malformed
        // JSON".
        std::string message;  // after "<file>: "
    };
    // Wraps the given entries in a valid file, so that the entry under test holds the one fault.
    auto doc = [](const std::string& entries) { return "{\"events\": [" + entries + "]}"; };
    const BadCase cases[] = {
        {"{\"events\": [\n  {\"frame\": 1,, \"key\": \"E\"}\n]}",
         "line 2, column 15: malformed JSON"},
        {"[]", "the file must hold one object with an \"events\" list"},
        {"{\"events\": [], \"speed\": 1}", "unknown top-level key \"speed\""},
        {"{\"events\": [], \"comment\": 3}", "field \"comment\": expected a string"},
        {doc("{\"frame\": 1, \"quit\": true, \"comment\": 3}"),
         "entry 0, field \"comment\": expected a string"},
        {doc("{\"frame\": 1, \"key\": \"E\", \"hold\": true}"),
         "entry 0, field \"hold\": unknown field"},
        {doc("{\"key\": \"E\", \"held\": true}"),
         "entry 0: needs \"frame\", \"time\", \"realTime\" or \"after\""},
        {doc("{\"frame\": 0, \"key\": \"E\", \"held\": true}"),
         "entry 0, field \"frame\": frames count from 1"},
        {doc("{\"frame\": \"two\", \"key\": \"E\", \"held\": true}"),
         "entry 0, field \"frame\": expected a whole number"},
        {doc("{\"time\": -1, \"key\": \"E\", \"held\": true}"),
         "entry 0, field \"time\": expected a number of seconds, 0 or more"},
        {doc("{\"frame\": 1}"), "entry 0: nothing to do"},
        {doc("{\"frame\": 1, \"key\": \"E\", \"held\": true}, {\"frame\": 2, \"key\": \"Shfit\", "
             "\"held\": true}"),
         "entry 1, field \"key\": unknown key name \"Shfit\""},
        {doc("{\"frame\": 1, \"key\": \"E\", \"held\": 1}"),
         "entry 0, field \"held\": expected true or false"},
        {doc("{\"frame\": 1, \"key\": \"E\", \"held\": true, \"value\": 1}"),
         "entry 0, field \"value\": not used by a \"key\" entry"},
        {doc("{\"frame\": 1, \"axis\": \"Mouse Z\", \"value\": 1}"),
         "entry 0, field \"axis\": unknown axis"},
        {doc("{\"frame\": 1, \"axis\": \"Horizontal\", \"value\": 2}"),
         "entry 0, field \"value\": \"Horizontal\" runs from -1 to 1"},
        {doc("{\"frame\": 1, \"axis\": \"Mouse X\", \"value\": 1, \"frames\": 0}"),
         "entry 0, field \"frames\": expected 1 or more frames"},
        {doc("{\"frame\": 1, \"target\": \"Door\", \"component\": \"Gaet\", \"call\": \"Open\"}"),
         "entry 0, field \"component\": unknown component type \"Gaet\""},
        {doc("{\"frame\": 1, \"target\": \"Door\", \"component\": \"ScriptedGate\", \"call\": "
             "\"Open\", "
             "\"arg\": 3}"),
         "entry 0, field \"arg\": expected a string"},
        {doc("{\"frame\": 1, \"target\": \"Door\", \"component\": \"ScriptedGate\", \"call\": "
             "\"Lift\", \"arg\": -5}"),
         "entry 0, field \"arg\": value -5.0 is out of range (at least 0.0)"},
        {doc("{\"frame\": 1, \"target\": \"Door\", \"call\": \"Explode\"}"),
         "entry 0, field \"call\": objects have no operation \"Explode\""},
        {doc("{\"frame\": 1, \"key\": \"E\", \"held\": true, \"quit\": true}"),
         "entry 0, field \"quit\": an entry does one thing; it already has \"key\""},
        {doc("{\"frame\": 1, \"after\": {\"event\": \"sight\"}, \"quit\": true}"),
         "entry 0, field \"after\": an entry has one of \"frame\", \"time\", \"realTime\", "
         "\"after\"; it already has \"frame\""},
        {doc("{\"after\": {\"object\": \"Guard1\"}, \"quit\": true}"),
         "entry 0, field \"after\": expected the fields of a trace line, its \"event\" among them"},
        {doc("{\"after\": {\"event\": \"sight\", \"seen\": [true]}, \"quit\": true}"),
         "entry 0, field \"after\": field \"seen\": expected a string, number or bool"},
        {doc("{\"frame\": 1, \"delay\": 0.5, \"quit\": true}"),
         "entry 0, field \"delay\": only an \"after\" entry waits"},
        {doc("{\"after\": {\"event\": \"sight\"}, \"delay\": -1, \"quit\": true}"),
         "entry 0, field \"delay\": expected a number of seconds, 0 or more"},
        {doc("{\"after\": {\"event\": \"sight\"}, \"delayFrames\": 0, \"quit\": true}"),
         "entry 0, field \"delayFrames\": expected 1 or more frames"},
        {doc("{\"after\": {\"event\": \"sight\"}, \"delay\": 1, \"delayFrames\": 2, "
             "\"quit\": true}"),
         "entry 0, field \"delayFrames\": an entry waits \"delay\" seconds or \"delayFrames\", "
         "not both"},
        {doc("{\"frame\": 1, \"lookAt\": \"\"}"),
         "entry 0, field \"lookAt\": expected a non-empty name"},
        {doc("{\"frame\": 1, \"lookAt\": \"Guard1\", \"frames\": 0}"),
         "entry 0, field \"frames\": expected 1 or more frames"},
        {doc("{\"frame\": 1, \"lookAt\": \"Guard1\", \"value\": 2}"),
         "entry 0, field \"value\": not used by a \"lookAt\" entry"},
    };
    // The process id keeps test runs that go on at the same time from writing over each other's
    // file.
    const std::string file =
        ::testing::TempDir() + "hf-input-" + std::to_string(getpid()) + ".json";
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        {
            // The inner block closes the stream, which writes the text out before FromFile opens
            // the file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        std::string error;
        EXPECT_EQ(ScriptedInput::FromFile(file, error), nullptr);
        EXPECT_EQ(error.rfind(file + ": " + c.message, 0), 0u) << error;
    }
    std::remove(file.c_str());

    std::string error;
    // The file has just been removed, so the same path now serves for the case of a file that
    // cannot be opened.
    EXPECT_EQ(ScriptedInput::FromFile(file, error), nullptr);
    EXPECT_EQ(error, file + ": cannot open the input file");
}

// Entries that wait for a trace line. The lines come from the engine itself: an "activate" entry
// switches a lamp (an "object_activated" line in that frame), and every entry that fires traces
// an "input" line a later entry can wait for.
TEST(ScriptedInput, AfterEntriesWaitForTheFirstMatchingTraceLine) {
    // Each field given here must equal that of the trace line; fields that the line has besides
    // these do not matter.
    const json lampOn = {{"event", "object_activated"}, {"object", "Lamp"}};
    auto switchLamp = [](int frame, bool on) {
        return json{{"frame", frame}, {"target", "Lamp"}, {"activate", on}};
    };
    // The extra argument carries "delay" or "delayFrames". Its default is an empty object because
    // update accepts nothing but an object, and a default json value is null.
    auto tapAfter = [](json after, json wait = json::object()) {
        json e = {{"after", after}, {"key", "E"}, {"tap", true}};
        e.update(wait);
        return e;
    };
    struct AfterCase {
        const char* name;
        json events;
        std::string expected;  // key E from frame 1
    };
    // With the line in frame 2, no delay fires in frame 3, "delayFrames" 3 in frame 5, and
    // "delayFrames" 2 in frame 4, whatever the lamp does in frame 5. In the last case the tap of
    // frame 3 writes the line of entry 1, so the held entry fires in frame 4 and turns the tap
    // into a hold: "D h h" and no second "D".
    const AfterCase cases[] = {
        {"acts at the start of the frame after the line's",
         {switchLamp(2, true), tapAfter(lampOn)},
         ". . D . ."},
        {"a line that differs in one field does not count",
         {switchLamp(2, true), tapAfter({{"event", "object_activated"}, {"object", "Lump"}})},
         ". . . . ."},
        {"a field the line lacks does not count",
         {switchLamp(2, true), tapAfter({{"event", "object_activated"}, {"state", "On"}})},
         ". . . . ."},
        {"numbers match whatever way they are written",
         {switchLamp(2, true), tapAfter({{"event", "input"}, {"entry", 0.0}})},
         ". . D . ."},
        {"delayFrames counts from the line's frame",
         {switchLamp(2, true), tapAfter(lampOn, {{"delayFrames", 3}})},
         ". . . . D ."},
        {"delay waits game seconds after the line's time",
         // The line comes at 2/60 s; 0.05 s later is 5/60 s, reached in frame 5.
         {switchLamp(2, true), tapAfter(lampOn, {{"delay", 0.05}})},
         ". . . . D ."},
        {"only the first matching line starts the wait",
         {switchLamp(2, true), switchLamp(3, false), switchLamp(5, true),
          tapAfter(lampOn, {{"delayFrames", 2}})},
         ". . . D . . ."},
        {"a wait on another entry's line chains after it",
         {switchLamp(2, true),
          tapAfter(lampOn),
          {{"after", {{"event", "input"}, {"entry", 1}}}, {"key", "E"}, {"held", true}}},
         ". . D h h"},
    };
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.name);
        AppEngine engine({});
        // The lamp has to be off beforehand, so that switching it on in frame 2 is a real change
        // and writes its line.
        engine.NewScene("T").Spawn("Lamp")->SetActive(false);
        Install(engine, {{"events", c.events}});
        std::istringstream want(c.expected);
        std::string token, got;
        while (want >> token) {
            engine.Frame(kDt);
            got += (got.empty() ? "" : " ") + Key(KeyCode::E)(engine.input());
        }
        EXPECT_EQ(got, c.expected);
        // The waiting entries got their lines although the trace stored none, so matching does not
        // depend on KeepInMemory.
        EXPECT_TRUE(engine.trace().lines().empty()) << "nothing was asked to keep or write lines";
    }
}

TEST_F(ScriptedInputScene, AnAfterEntryFiresOnceAndTracesLikeAnyOther) {
    Scene& scene = engine.NewScene("T");
    GameObject* lamp = scene.Spawn("Lamp");
    lamp->SetActive(false);
    Install(engine, {{"events",
                      {{{"frame", 2}, {"target", "Lamp"}, {"activate", true}},
                       {{"after", {{"event", "object_activated"}, {"object", "Lamp"}}},
                        {"delayFrames", 2},
                        {"comment", "switch it off again"},
                        {"target", "Lamp"},
                        {"activate", false}}}}});
    engine.RunFrames(3, kDt);
    // The lamp came on in frame 2, and two frames later is frame 4, so after three frames it is
    // still on.
    EXPECT_TRUE(lamp->activeSelf());
    engine.Frame(kDt);
    EXPECT_FALSE(lamp->activeSelf());
    // Switches the lamp on by hand, which makes the condition of the entry true a second time.
    lamp->SetActive(true);
    engine.RunFrames(5, kDt);
    EXPECT_TRUE(lamp->activeSelf()) << "the entry fired once; a second line starts nothing";
    const auto input = Traced("input");
    ASSERT_EQ(input.size(), 2u);
    // The whole line is compared, so an extra field would fail. The time is 4/60 s rounded to six
    // decimals, and neither the entry's "comment" nor its "after" and "delayFrames" are written
    // out.
    EXPECT_EQ(input[1], json({{"frame", 4},
                              {"time", 0.066667},
                              {"event", "input"},
                              {"entry", 1},
                              {"target", "Lamp"},
                              {"activate", false}}));
}

// Looking at an object with the real player controller: its look speed scales every look change
// and its pitch limit clamps the result, and the view still ends on the object in the last frame.
TEST(ScriptedInput, LookAtTurnsThePlayersViewOntoTheObjectInItsFrames) {
    struct LookCase {
        const char* name;
        float lookSpeed;
        float lookXLimit;
        // An offset in world axes, not a position; it is added to the camera's position once the
        // rig has settled.
        Vec3 target;  // from the eye, which looks along +z
        int frames;
        float yaw, pitch;  // where the view ends, degrees (pitch positive looks down)
    };
    // For (-3, -3, -3) the yaw is atan2(-3, -3) = -135 degrees and the pitch asin(3 / 5.196) =
    // 35.2644, looking down. For (0, 10, 10) the object stands 45 degrees up, so a limit of 30
    // leaves the view at -30.
    const LookCase cases[] = {
        {"a quarter turn right at the usual look speed", 2, 80, {5, 0, 0}, 10, 90, 0},
        {"behind, to the left and below, slowly", 0.5f, 80, {-3, -3, -3}, 4, -135, 35.2644f},
        {"high above: the pitch limit holds the view", 2, 30, {0, 10, 10}, 6, 0, -30},
        {"at look speed 1 a single frame does it", 1, 80, {2, 2, 2}, 1, 45, -35.2644f},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlayerRig rig;
        rig.AddPlayer();
        rig.controller->lookSpeed = c.lookSpeed;
        rig.controller->lookXLimit = c.lookXLimit;
        rig.Settle();
        // Placed after Settle, so the offset is measured from where the eye is when the look
        // begins.
        rig.Box("Post", rig.cameraObject->transform().position() + c.target, {0.2f, 0.2f, 0.2f});
        Install(rig.engine, {{"events",
                              {{{"frame", rig.engine.time().frame + 1},
                                {"lookAt", "Post"},
                                {"frames", c.frames}}}}});
        auto view = [&] {
            // Yaw is 0 along +z and grows toward +x. The minus sign on y makes a downward look a
            // positive pitch, as in the table.
            const Vec3 f = rig.cameraObject->transform().forward();
            return std::pair{glm::degrees(std::atan2(f.x, f.z)), glm::degrees(std::asin(-f.y))};
        };
        rig.Frames(c.frames - 1);
        // An exact comparison works here because both numbers come from the same table row. Such a
        // view may already rest at its limit before the last frame, so the check below is left out
        // for it.
        const bool clamped = std::abs(c.pitch) == c.lookXLimit;  // reaches the limit early
        // A look of one frame has no earlier frame in which it could be unfinished.
        if (c.frames > 1 && !clamped)
            EXPECT_GT(std::abs(view().first - c.yaw) + std::abs(view().second - c.pitch), 0.5f)
                << "not there before the last frame";
        rig.Frames(1);
        EXPECT_NEAR(view().first, c.yaw, 0.01f);
        EXPECT_NEAR(view().second, c.pitch, 0.01f);
        // One frame past the look: both mouse axes must be back at 0, or the view would go on
        // turning.
        rig.Frames(1);
        EXPECT_EQ(rig.engine.input().GetAxis("Mouse X"), 0);
        EXPECT_EQ(rig.engine.input().GetAxis("Mouse Y"), 0);
        EXPECT_NEAR(view().first, c.yaw, 0.01f) << "and stays there";
    }
}

TEST_F(ScriptedInputScene, LookAtAMissingObjectLogsAndTurnsNothing) {
    Scene& scene = engine.NewScene("T");
    GameObject* player = scene.Spawn("Player");
    // Gives the scene a tagged player, so that the one error logged is about the missing target.
    player->tag = "Player";
    Install(engine, {{"events",
                      {{{"frame", 1}, {"lookAt", "Ghost"}, {"frames", 5}},
                       {{"frame", 2}, {"axis", "Mouse X"}, {"value", 1}}}}});
    engine.RunFrames(2, kDt);
    // Frame 2 lies inside the five frames of the failed look, yet the axis reads the 1 that the
    // other entry set, so a look without a target puts nothing on the axis.
    EXPECT_EQ(engine.input().GetAxis("Mouse X"), 1) << "the timeline goes on";
    // Two frames of the look have passed and there is one message, so the failure is not repeated
    // in each frame.
    EXPECT_EQ(errors, std::vector<std::string>{"timeline.json: entry 0: cannot look at \"Ghost\": "
                                               "no object at path \"Ghost\""});
}

// Entries the file alone shows can never fire: each is named with the reason, and entries that
// merely wait (on another entry, on a value that can come) are not.
TEST(ScriptedInput, EntriesThatCanNeverFireAreNamed) {
    TraceVocabulary vocabulary;
    // The events that count as possible. A wait for a name outside this list, such as the misspelt
    // "ai_states", can be called hopeless without running anything.
    vocabulary.events = {"input", "ai_state", "object_activated"};
    // Limits one field of one event to known values. A field without such a list may hold
    // anything, which is why the wait for object "Lamp" is not reported. The message gives the
    // values in alphabetical order, not in the order used here.
    vocabulary.values["ai_state"]["state"] = {"Seen", "ChasingPlayer"};
    auto tap = [](json after) { return json{{"after", after}, {"key", "E"}, {"tap", true}}; };
    // Waits for the "input" line of the entry with this number, which is how entries are chained
    // and how a chain can close on itself.
    auto onEntry = [&](int entry) { return tap({{"event", "input"}, {"entry", entry}}); };
    // Fires by itself in frame 1, so it gives chains a start. Where it stands first, the entry
    // under test is number 1.
    const json first = {{"frame", 1}, {"key", "E"}, {"tap", true}};
    struct NeverCase {
        const char* name;
        json events;
        std::vector<std::string> lines;  // after "timeline.json: entry "
    };
    // Entries 1 and 2 that wait for each other are both reported, each naming the other as the way
    // round. A chain that leads back to entry 0 is fine, because that one fires by frame.
    const NeverCase cases[] = {
        {"a wait on its own line",
         {first, onEntry(1)},
         {"1, field \"after\": waits for its own \"input\" line, which it writes only when it "
          "fires: it never fires"}},
        {"two entries waiting on each other",
         {first, onEntry(2), onEntry(1)},
         {"1, field \"after\": waits for its own \"input\" line (through entry 2), which it "
          "writes only when it fires: it never fires",
          "2, field \"after\": waits for its own \"input\" line (through entry 1), which it "
          "writes only when it fires: it never fires"}},
        {"a wait on an entry the file does not have",
         {first, onEntry(5)},
         {"1, field \"after\": waits for the \"input\" line of entry 5, and the file has entries "
          "0 to 1: it never fires"}},
        {"an event the trace never writes",
         {tap({{"event", "ai_states"}, {"state", "Seen"}})},
         {"0, field \"after\": waits for a \"ai_states\" line, and the trace has no such event "
          "(docs/trace-format.md): it never fires"}},
        {"a state no enemy has",
         {tap({{"event", "ai_state"}, {"state", "Chasing"}})},
         {"0, field \"after\": waits for a \"ai_state\" line with state \"Chasing\", which never "
          "comes (it is one of \"ChasingPlayer\", \"Seen\"): it never fires"}},
        {"waits that can end",
         {first, onEntry(0), onEntry(1), tap({{"event", "ai_state"}, {"state", "Seen"}}),
          tap({{"event", "object_activated"}, {"object", "Lamp"}})},
         {}},
    };
    for (const NeverCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Such a file still loads: an entry that can never fire is not a load error but something
        // NeverFiring reports when asked, with no engine and no frame.
        auto input = ScriptedInput::FromJson({{"events", c.events}}, "timeline.json", error);
        ASSERT_TRUE(input) << error;
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back("timeline.json: entry " + line);
        EXPECT_EQ(input->NeverFiring(vocabulary), expected);
    }
}

// A look while the player is frozen asks for a turn that the controller never makes; it is named
// once the look is over, and a look the player takes is not.
TEST(ScriptedInput, ALookThePlayerCouldNotTakeIsNamed) {
    struct FrozenCase {
        const char* name;
        bool frozen;
        int frames;
        // Empty where the player was free to turn.
        std::vector<std::string> lines;
    };
    const std::string swallowed =
        "test: entry 0, field \"lookAt\": the look at \"Post\" never turned the view: the player "
        "was frozen (a menu, a cutscene, the tape menu) for all its frames";
    const FrozenCase cases[] = {
        {"frozen through a long look", true, 6, {swallowed}},
        {"frozen through a one-frame look", true, 1, {swallowed}},
        {"free to look", false, 6, {}},
    };
    for (const FrozenCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlayerRig rig;
        rig.AddPlayer();
        rig.Settle();
        // A quarter turn to the right of the view, so that the look has a real turn to ask for.
        rig.Box("Post", rig.cameraObject->transform().position() + Vec3{5, 0, 0},
                {0.2f, 0.2f, 0.2f});
        std::string error;
        auto input = ScriptedInput::FromJson({{"events",
                                               {{{"frame", rig.engine.time().frame + 1},
                                                 {"lookAt", "Post"},
                                                 {"frames", c.frames}}}}},
                                             "test", error);
        // Taken before the move, so that the test can still question the timeline once the engine
        // owns it.
        ScriptedInput& timeline = *input;
        rig.engine.setInput(std::move(input));
        // Comes after the rig has settled and before the first frame of the look, so the player is
        // frozen for the whole of it.
        if (c.frozen) PlayerController::Pause();
        rig.Frames(c.frames);
        EXPECT_TRUE(timeline.SwallowedLooks().empty()) << "the last frame is judged in the next";
        // The first of these frames judges the look that has just ended; the second shows that the
        // same look is not reported twice.
        rig.Frames(2);
        EXPECT_EQ(timeline.SwallowedLooks(), c.lines);
        // Pause and UnPause are called on the class and not on this rig's controller, so the
        // freeze is lifted before the next case builds its own rig. The checks above are EXPECT
        // and not ASSERT, since an early return would skip this line.
        PlayerController::UnPause();
    }
}

}  // namespace
}  // namespace hf
