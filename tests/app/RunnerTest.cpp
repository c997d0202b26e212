// The hushfall executable run headless as designers and tests run it: its trace and dump, the
// length of a run, the project's layer names, and the one-line errors for bad command lines,
// bad layer files and bad scene files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Registry.h"
#include "engine/store/SettingsStore.h"
#include "game/register.h"
#include "helpers/RunHushfall.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Starts the hushfall executable as a separate process, mostly in a fresh temporary folder, and
// judges it by its exit code, its stdout and stderr and the files it leaves. Most tests build an
// argument list, often from the small test scene plus extra flags, run it and parse the trace or
// dump. The exit codes carry meaning: 0 for a run that worked, 1 for mistakes found by a check or
// a failed write, 2 for a command line or content that cannot be run. Error texts are matched
// closely, so rewording a message in the program means changing it here.
const std::string kData = std::string(HUSHFALL_TEST_DATA) + "/runner";

using test::ReadFile;
using test::RunResult;
using test::TempDir;

// Runs in the test's own folder, so relative names among the arguments, such as "t.jsonl", land
// there and are read back through dir.File.
RunResult RunHushfall(const TempDir& dir, const std::vector<std::string>& args) {
    return test::RunHushfall(dir.path(), args);
}

// One JSON object per line. ordered_json keeps the keys in the order they were written, which the
// first test checks; plain json would sort them. A line that is not valid JSON throws and so fails
// the test that asked.
std::vector<nlohmann::ordered_json> TraceLines(const std::string& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

// The common start of a command line, to which tests add their own flags with the operator below.
// The store lies in the test's folder, so a test can fill it before the run, and two tests never
// share one.
std::vector<std::string> SmallScene(const TempDir& dir) {
    return {"--headless", "--scene", "Small", "--content", kData, "--store", dir.File("store.db")};
}

// Takes the left side by value, so it appends to a copy and leaves the caller's list alone. Both
// operands are standard library types, so the operator is found because the tests sit in the same
// namespace, not through its arguments.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Follows one run from start to end: a store filled beforehand, 120 frames with a recorded input
// that switches the lamp off, then the trace read line by line and the final dump read key by key.
TEST(Runner, RunsASceneAndWritesItsTraceAndDump) {
    TempDir dir;
    {
        // The braces close this store before the executable opens the same file, and the flush is
        // asserted so that a failed write is not mistaken for a run that lost the values.
        SettingsStore store(dir.File("store.db"));
        store.SetInt("runs", 3);
        store.SetString("language", "fr");
        ASSERT_TRUE(store.Flush());
    }
    const RunResult r = RunHushfall(
        dir, SmallScene(dir) + std::vector<std::string>{"--frames", "120", "--input",
                                                        kData + "/input/HideLamp.json", "--trace",
                                                        "trace.jsonl", "--dump", "dump.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const auto lines = TraceLines(dir.File("trace.jsonl"));
    // The scene line and the three creation lines are read by index below, so a shorter trace has
    // to stop the test here.
    ASSERT_GE(lines.size(), 4u);
    for (const auto& line : lines) {
        // The iterator steps over three keys next, and with fewer it would run past the end of the
        // object.
        ASSERT_GE(line.size(), 3u);
        auto it = line.begin();
        EXPECT_EQ((it++).key(), "frame");
        EXPECT_EQ((it++).key(), "time");
        EXPECT_EQ(it.key(), "event");
    }
    EXPECT_EQ(lines[0]["event"], "scene_loaded");
    EXPECT_EQ(lines[0]["scene"], "Small");
    EXPECT_EQ(lines[0]["frame"], 0);
    // Objects are announced in this order, a parent before its child, and a child is named by its
    // path from the root.
    const std::vector<std::string> created = {"Hall", "Hall/Lamp", "Door"};
    for (std::size_t i = 0; i < created.size(); ++i) {
        EXPECT_EQ(lines[1 + i]["event"], "object_created");
        EXPECT_EQ(lines[1 + i]["object"], created[i]);
    }

    // Counts the lines as well as checking them, since the loop alone would pass when no object
    // was switched off. Frame 30 at the default 60 frames a second is 0.5 seconds; the small
    // tolerance covers the rounding of adding up frame times.
    int deactivations = 0;
    for (const auto& line : lines) {
        if (line["event"] != "object_deactivated") continue;
        ++deactivations;
        EXPECT_EQ(line["object"], "Hall/Lamp");
        EXPECT_EQ(line["frame"], 30);
        EXPECT_NEAR(line["time"].get<double>(), 0.5, 1e-5);
    }
    EXPECT_EQ(deactivations, 1);

    const json dump = json::parse(ReadFile(dir.File("dump.json")));
    // Plain json keeps its keys sorted, so the list is compared in alphabetical order whatever
    // order the file has. A new section in the dump fails here until it is added to the list.
    std::vector<std::string> keys;
    for (auto it = dump.begin(); it != dump.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"classValues", "engine", "frame", "objects", "scene",
                                              "store", "time"}));
    EXPECT_EQ(dump["scene"], "Small");
    EXPECT_EQ(dump["frame"], 120);
    EXPECT_NEAR(dump["time"].get<double>(), 2.0, 1e-4);

    // Asserted because the next lines index into the array; the order is the same as in the
    // creation lines of the trace.
    ASSERT_EQ(dump["objects"].size(), 3u);
    const json& hall = dump["objects"][0];
    const json& lamp = dump["objects"][1];
    const json& door = dump["objects"][2];
    EXPECT_EQ(hall["path"], "Hall");
    EXPECT_EQ(lamp["path"], "Hall/Lamp");
    // The lamp was switched off itself, so both its own flag and the combined one are false at the
    // end of the run.
    EXPECT_EQ(lamp["active"], false);
    EXPECT_EQ(lamp["activeInHierarchy"], false);
    EXPECT_EQ(lamp["layer"], 1);
    EXPECT_EQ(lamp["position"], json::parse("[0.0, 2.5, 5.0]"));
    EXPECT_EQ(door["tag"], "Exit");
    EXPECT_EQ(door["layer"], 8);
    EXPECT_EQ(door["active"], true);
    EXPECT_NEAR(door["rotation"][1].get<double>(), 90.0, 1e-3);

    // Each store entry is dumped with its type beside its value, so the number 3 and the text "3"
    // stay apart. Both values were written before the run, which shows that the executable opened
    // the store it was given.
    EXPECT_EQ(dump["store"]["runs"], json({{"type", "int"}, {"value", 3}}));
    EXPECT_EQ(dump["store"]["language"], json({{"type", "string"}, {"value", "fr"}}));
}

// No registered component draws random numbers yet, so this holds the rest of the run still:
// object ids, timing, input and the store's contents.
TEST(Runner, TheSameSeedGivesTheSameTraceAndDump) {
    // Each run gets a new folder, so the second cannot pick up the store or the files of the
    // first. The output names are relative and equal in both runs.
    std::vector<std::string> traces, dumps;
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        const RunResult r = RunHushfall(
            dir, SmallScene(dir) + std::vector<std::string>{
                                       "--seed", "42", "--input", kData + "/input/HideLamp.json",
                                       "--trace", "t.jsonl", "--dump", "d.json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        traces.push_back(ReadFile(dir.File("t.jsonl")));
        dumps.push_back(ReadFile(dir.File("d.json")));
    }
    // Two empty traces would compare equal, so the first must hold something.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST(Runner, RunLength) {
    struct Case {
        std::vector<std::string> args;
        int frames;
    };
    // Without a length a run takes 300 frames. Seconds become frames through the step: 2 seconds
    // at 1/60 are 120, and 0.25 seconds at 0.1 are 2.5 steps, which become 3 whole frames. An
    // input file that quits ends the run at frame 10 although 120 were asked for.
    const std::vector<Case> cases = {
        {{}, 300},
        {{"--frames", "120"}, 120},
        {{"--frames=7"}, 7},
        {{"--seconds", "2"}, 120},
        {{"--seconds", "0.25", "--dt", "0.1"}, 3},
        {{"--frames", "120", "--input", kData + "/input/QuitEarly.json"}, 10},
        // A frame counts at most a third of a second, so a huge step still ends every frame.
        {{"--frames", "5", "--dt", "3e38"}, 5},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> args = SmallScene(dir) + c.args;
        args.insert(args.end(), {"--dump", "d.json"});
        const RunResult r = RunHushfall(dir, args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // None of these lengths is worth a warning, so a run that succeeds must also leave stderr
        // empty.
        EXPECT_EQ(r.err, "");
        const json dump = json::parse(ReadFile(dir.File("d.json")));
        EXPECT_EQ(dump["frame"], c.frames);
        // JSON has no way to write an infinite number. Steps of 3e38 would overflow a float on the
        // second addition, so a time that is still a number shows that the long step was cut down.
        EXPECT_TRUE(dump["time"].is_number()) << dump["time"];
    }
}

TEST(Runner, BadCommandLinesExitWithOneLineNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    // The second text is a piece of the message that must name the problem. The number cases cover
    // several ways to fail: "1e-50" is positive on paper but smaller than any float, "1e999" is
    // beyond a double, and "1e300" fits a double but asks for far too many frames. "2.5" and
    // "1/60" begin like a number but are not the kind that is asked for.
    const std::vector<Case> cases = {
        {{"--headless"}, "--scene NAME is required"},
        {{"--headless", "--frames", "10"}, "--scene NAME is required"},
        {{"--headless", "--scene"}, "--scene needs a value"},
        {{"--headless", "--scene", "--frames", "10"}, "--scene needs a value"},
        {{"--headless", "--scene", "Small", "--scene", "Small"}, "--scene is given twice"},
        {{"--headless", "--scene", "Small", "--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--headless", "--scene", "Small", "extra"}, "unexpected argument \"extra\""},
        {{"--headless=yes", "--scene", "Small"}, "--headless takes no value"},
        {{"--scene", "Small", "--frames"}, "--frames needs a value"},
        {{"--scene", "Small", "--frames", "ten"}, "--frames: expected a whole number"},
        {{"--scene", "Small", "--frames", "0"}, "got \"0\""},
        {{"--scene", "Small", "--frames", "-3"}, "got \"-3\""},
        {{"--scene", "Small", "--frames", "2.5"}, "got \"2.5\""},
        {{"--scene", "Small", "--frames", "99999999999999999999999"}, "--frames"},
        {{"--scene", "Small", "--dt", "0"}, "--dt: expected a positive number of seconds"},
        {{"--scene", "Small", "--dt", "-0.1"}, "--dt: expected a positive number"},
        {{"--scene", "Small", "--dt", "nan"}, "--dt: expected a positive number"},
        {{"--scene", "Small", "--dt", "inf"}, "--dt: expected a positive number"},
        {{"--scene", "Small", "--dt", "1/60"}, "got \"1/60\""},
        {{"--scene", "Small", "--dt", "1e-50"}, "got \"1e-50\""},
        {{"--scene", "Small", "--seconds", "0"}, "--seconds: expected a positive number"},
        {{"--scene", "Small", "--seconds", "1e999"}, "--seconds: expected a positive number"},
        {{"--scene", "Small", "--seconds", "1e300"}, "more than"},
        {{"--scene", "Small", "--frames", "10", "--seconds", "1"},
         "--frames and --seconds cannot be used together"},
        {{"--scene", "Small", "--seed", "abc"}, "--seed: expected a whole number"},
        {{"--scene", "Small", "--trace", "no-such-folder/t.jsonl"},
         "cannot write the trace file \"no-such-folder/t.jsonl\""},
        {{"--scene", "Small", "--dump", "no-such-folder/d.json"},
         "cannot write the dump file \"no-such-folder/d.json\""},
        {{"--scene", "Missing"}, "Missing.json: no such scene file"},
        {{"--scene", "Small", "--input", "missing-input.json"}, "missing-input.json"},
        {{"--scene", "Small", "--input", kData + "/input/BadKey.json"}, "BadKey.json: entry 0"},
        {{"--scene", "Small", "--dump-at", "10"}, "--dump-at needs --dump FILE"},
        {{"--scene", "Small", "--dump", "d.json", "--dump-at", "10,,20"},
         "--dump-at: expected frame numbers"},
        {{"--scene", "Small", "--dump", "d.json", "--dump-at", "0"}, "got \"0\""},
        {{"--scene", "Small", "--dump", "d.json", "--frames", "50", "--dump-at", "20,51"},
         "--dump-at: frame 51 is after the last frame (50)"},
        {{"--scene", "Small", "--trace-events", "hook,"}, "--trace-events: expected event names"},
        {{"--scene", "Small", "--trace-events", "hook", "--trace-events", "call"},
         "--trace-events is given twice"},
        {{"--scene", "Small", "--navmesh-obj", "no-such-folder/m.obj"},
         "cannot write the OBJ file \"no-such-folder/m.obj\""},
        {{"--replay", "walk.replay", "--scene", "Small"},
         "--replay plays its file's scene, seed, input and frame times headless"},
        {{"--replay", "missing.replay"}, "missing.replay: cannot open the replay file"},
        {{"--scene", "Small", "--record", "walk.replay"}, "--record records a run in the window"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Headless unless the case is about that flag: the window notice would be a second line.
        std::vector<std::string> args = c.args;
        // Matches by prefix, so the case with "--headless=yes" counts as being about the flag and
        // does not get a second one.
        if (std::none_of(args.begin(), args.end(),
                         [](const std::string& a) { return a.rfind("--headless", 0) == 0; }))
            args.insert(args.begin(), "--headless");
        // The common flags go after the case's own. A case that ends in a bare "--scene" is
        // therefore followed by "--content", and the program must report a missing value instead
        // of taking that flag as the scene's name.
        const RunResult r = RunHushfall(
            dir, args + std::vector<std::string>{"--content", kData, "--store", "s.db"});
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.exitCode, 2);
        // rfind with position 0 matches at the start only, so nothing may be printed before the
        // error line.
        EXPECT_EQ(r.err.rfind("hushfall: error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        // The first line break is also the last character, so there is exactly one line. With an
        // empty text both sides would wrap to the same largest number and agree, but the prefix
        // check above fails in that case.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// Without --headless the scene plays in the window; these never get as far as opening one.
TEST(Runner, WindowCommandLinesThatCannotRunExitWithOneLine) {
    // No display at all, whatever the machine running the tests has.
    unsetenv("DISPLAY");
    // Cleared in this process, and the executable it starts inherits that. The variables are not
    // put back, so a later test that needs a display has to set its own, as the next one does.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    // Only the first case gets as far as asking for a display. The others expect their own message
    // although no display exists, so the program has to check its options before it looks for one.
    // Flags that belong to the window are refused with --headless or --check, flags that belong to
    // a headless run are refused in the window, and the screenshot flags are refused when one
    // comes without its partner.
    const std::vector<Case> cases = {
        {{"--scene", "Small"}, "no display for the window"},
        {{"--scene", "Small", "--fixed-dt", "--frames", "3"}, "`make demo`"},
        {{"--headless", "--scene", "Small", "--fixed-dt"}, "--headless opens no window"},
        {{"--check", "--scene", "Small", "--size", "640x480"}, "--check opens no window"},
        {{"--headless", "--scene", "Small", "--screenshot-every", "5", "--screenshots", "d"},
         "--screenshot-every, --screenshot-at, --screenshots and --size do not apply"},
        {{"--headless", "--scene", "Small", "--screenshot-at", "5=a"}, "--headless opens no"},
        {{"--scene", "Small", "--dump", "d.json"}, "--dump, --dump-at and --navmesh-obj need"},
        {{"--scene", "Small", "--navmesh-obj", "m.obj"}, "need --headless"},
        {{"--scene", "Small", "--dt", "0.1"}, "--dt and --seconds in the window need --fixed-dt"},
        {{"--scene", "Small", "--seconds", "2"}, "need --fixed-dt"},
        {{"--scene", "Small", "--fixed-dt=yes"}, "--fixed-dt takes no value"},
        {{"--scene", "Small", "--screenshot-every", "10"}, "go together"},
        {{"--scene", "Small", "--screenshots", "shots"}, "go together"},
        {{"--scene", "Small", "--screenshot-at", "5=a"}, "go together"},
        {{"--scene", "Small", "--screenshots", ""}, "--screenshots needs a folder"},
        {{"--scene", "Small", "--screenshot-at", "5", "--screenshots", "d"}, "FRAME=NAME pairs"},
        {{"--scene", "Small", "--screenshot-at", "0=a", "--screenshots", "d"}, "got \"0=a\""},
        {{"--scene", "Small", "--screenshot-at", "5=", "--screenshots", "d"}, "got \"5=\""},
        {{"--scene", "Small", "--screenshot-at", "5=../a", "--screenshots", "d"}, "plain file"},
        {{"--scene", "Small", "--screenshot-at", "5=a,5=b", "--screenshots", "d"}, "each once"},
        {{"--scene", "Small", "--screenshot-every", "0", "--screenshots", "d"}, "got \"0\""},
        {{"--scene", "Small", "--screenshot-every", "x", "--screenshots", "d"}, "got \"x\""},
        {{"--scene", "Small", "--size", "640"}, "--size: expected WIDTHxHEIGHT"},
        {{"--scene", "Small", "--size", "0x480"}, "got \"0x480\""},
        {{"--scene", "Small", "--size", "640x"}, "got \"640x\""},
        {{"--scene", "Small", "--size", "x480"}, "got \"x480\""},
        {{"--scene", "Small", "--size", "640x480x2"}, "got \"640x480x2\""},
        {{"--scene", "Small", "--size", "20000x10"}, "got \"20000x10\""},
        {{"--scene", "Small", "--size", "640x480", "--size", "640x480"}, "--size is given twice"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult r = RunHushfall(
            dir, c.args + std::vector<std::string>{"--content", kData, "--store", "s.db"});
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("hushfall: error: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // A refused command line must not leave a store file behind, so options are checked before
        // the store is opened.
        EXPECT_FALSE(fs::exists(dir.File("s.db"))) << "the store was opened";
    }
}

// A display the environment names that nothing answers at: one line, ours, whichever servers are
// named (the Wayland library has its own complaint when XDG_RUNTIME_DIR is missing).
TEST(Runner, AWindowOnADisplayThatDoesNotAnswerSaysSoInOneLine) {
    // An existing but empty folder for XDG_RUNTIME_DIR: the variable is set, yet no compositor
    // listens there. This tells "nothing answers" apart from "the variable is missing".
    TempDir runtime;
    // A display number no server of this machine has.
    int number = 4242;
    // An X server leaves a socket or a lock file under its number, so the search moves on while
    // either exists. If 4242 has a lock file, 4243 is tried next.
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string x11 = ":" + std::to_string(number);
    // The process id makes the name unlikely to match a real compositor's socket.
    const std::string wayland = "hf-no-compositor-" + std::to_string(getpid());
    struct Case {
        // A null pointer means the variable is unset for that case. The other pointers lead into
        // x11, wayland and runtime above, which outlive the list of cases.
        const char *display, *wayland, *runtimeDir;
        std::string names;
    };
    // Runs through the two kinds of display with and without a runtime folder. When both displays
    // are named but the folder is missing, the message names DISPLAY alone, and with the folder
    // present it names both. The message complains about XDG_RUNTIME_DIR only when Wayland is the
    // sole choice.
    const std::vector<Case> cases = {
        {x11.c_str(), nullptr, nullptr, "(nothing answers at DISPLAY \"" + x11 + "\")"},
        {x11.c_str(), nullptr, runtime.path().c_str(),
         "(nothing answers at DISPLAY \"" + x11 + "\")"},
        {nullptr, wayland.c_str(), nullptr, "(WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR is not)"},
        {nullptr, wayland.c_str(), runtime.path().c_str(),
         "(nothing answers at WAYLAND_DISPLAY \"" + wayland + "\")"},
        {x11.c_str(), wayland.c_str(), nullptr, "(nothing answers at DISPLAY \"" + x11 + "\")"},
        {x11.c_str(), wayland.c_str(), runtime.path().c_str(),
         "(nothing answers at DISPLAY \"" + x11 + "\" or WAYLAND_DISPLAY \"" + wayland + "\")"},
    };
    // This variable tells SDL which video driver to use, and a value left in the tester's
    // environment could replace the choice these cases are about.
    unsetenv("SDL_VIDEODRIVER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        // Sets or clears a variable. Each case goes through all three, so nothing is carried over
        // from the case before.
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        set("XDG_RUNTIME_DIR", c.runtimeDir);
        TempDir dir;
        const RunResult r =
            RunHushfall(dir, {"--scene", "Small", "--content", kData, "--store", ""});
        EXPECT_EQ(r.exitCode, 2);
        // Checks the start of the line including the reason in brackets, so whatever the program
        // adds after it stays free to change.
        EXPECT_EQ(r.err.rfind("hushfall: error: no display for the window " + c.names, 0), 0u)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(Runner, AFileThatRefusesWritesFailsTheRunWithOneLine) {
    // /dev/full opens fine and refuses every write, like a full disk.
    struct Case {
        std::string flag, names;
    };
    // The wording differs on purpose from the bad command lines: a file that cannot be opened is
    // reported as "cannot write" before the run, while these open and then fail as "could not
    // write".
    for (const Case& c : {Case{"--trace", "could not write the trace file \"/dev/full\""},
                          Case{"--dump", "could not write the dump file \"/dev/full\""}}) {
        SCOPED_TRACE(c.flag);
        TempDir dir;
        const RunResult r = RunHushfall(
            dir, SmallScene(dir) + std::vector<std::string>{"--frames", "30", c.flag, "/dev/full"});
        // Exit code 1 and not 2: the command line was good and the failure came from writing the
        // results.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "hushfall: error: " + c.names + "\n");
    }
}

TEST(Runner, SceneMistakesNameTheFileObjectComponentAndField) {
    // Registers the types in the test process too, because the lookup further down decides which
    // message to expect. The executable fills its own registry.
    game::RegisterAll(Registry::Get());
    struct Case {
        std::string scene, object, type, field;
    };
    const std::vector<Case> cases = {{"ObjectKeyTypo", "Hall/Lamp", "", "positon"},
                                     {"CameraTypo", "Player/Eye", "Camera", "feildOfView"},
                                     {"ColliderTypo", "Floor/Tile", "BoxCollider", "sise"}};
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult r = RunHushfall(
            dir, {"--headless", "--scene", c.scene, "--content", kData, "--store", "s.db"});
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(r.exitCode, 2);
        // The beginning that all the expected messages share: the file with its full path, then
        // the object by its path in the scene, so "Lamp" under "Hall" is "Hall/Lamp".
        const std::string where = "hushfall: error: " + kData + "/scenes/" + c.scene +
                                  ".json: object \"" + c.object + "\"";
        std::string expected;
        // A mistake in the object's own keys has no component to name, so an empty type stands for
        // that case.
        if (c.type.empty())
            expected = where + ": unknown key \"" + c.field + "\"\n";
        else if (Registry::Get().Find(c.type))
            expected =
                where + ", component " + c.type + ", field \"" + c.field + "\": unknown field\n";
        else  // until the type is registered, the same place is named for the unknown type
            expected =
                where + ", component " + c.type + ": unknown component type \"" + c.type + "\"\n";
        // The whole of stderr is compared, so a second line or a stray warning fails as well.
        EXPECT_EQ(r.err, expected);
    }
}

// A content folder of the test's own: its layer file and one scene.
void WriteContent(const TempDir& dir, const std::string* layers, const std::string& scene) {
    // Creates the folder and its parents, and does nothing when they exist.
    fs::create_directories(dir.path() / "content" / "scenes");
    // A null pointer leaves the layer file out altogether, which is a case of its own. Both
    // streams are temporaries that close at the end of their statement, so the files are complete
    // before the executable starts.
    if (layers) std::ofstream(dir.File("content/layers.json")) << *layers;
    std::ofstream(dir.File("content/scenes/Walls.json")) << scene;
}

TEST(Runner, LayerNamesComeFromTheContentFoldersLayerFile) {
    // Layers 9 and 12 get names here. The scene uses only the names, so finding the numbers in the
    // dump shows that this file was read.
    const std::string designers =
        R"({"layers": [{"number": 0, "name": "Default"}, {"number": 9, "name": "Wall"},
                      {"number": 12, "name": "Key"}]})";
    const std::string scene = R"({"objects": [{"name": "Wall", "layer": "Wall"},
                                             {"name": "Button", "layer": "Key"}]})";
    {
        TempDir dir;
        // Passes the address of the text because WriteContent takes null to mean that there is no
        // layer file.
        WriteContent(dir, &designers, scene);
        const RunResult r =
            RunHushfall(dir, {"--headless", "--scene", "Walls", "--content", dir.File("content"),
                              "--store", "", "--frames", "1", "--dump", "d.json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const json dump = json::parse(ReadFile(dir.File("d.json")));
        EXPECT_EQ(dump["objects"][0]["layer"], 9);
        EXPECT_EQ(dump["objects"][1]["layer"], 12);
    }

    struct Case {
        const char* what;
        std::optional<std::string> layers;
        std::string scene;
        std::string error;  // after "hushfall: error: <content>/"
    };
    const std::vector<Case> cases = {
        {"no layer file", std::nullopt, scene, "layers.json: cannot open the layer file"},
        {"malformed layer file", std::string("{\"layers\": [\n  {\"number\": 0}\n"), scene,
         "layers.json: line 3, column 1: malformed JSON (parse error at line 3, column 1: "
         "syntax error while parsing array - unexpected end of input; expected ']')"},
        {"a scene layer the file lacks", designers,
         R"({"objects": [{"name": "Guard", "layer": "Enemy"}]})",
         "scenes/Walls.json: object \"Guard\", field \"layer\": no layer is named \"Enemy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Turns an empty optional into the null pointer that leaves the file out.
        WriteContent(dir, c.layers ? &*c.layers : nullptr, c.scene);
        const RunResult r = RunHushfall(dir, {"--headless", "--scene", "Walls", "--content",
                                              dir.File("content"), "--store", "", "--frames", "1"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "hushfall: error: " + dir.File("content") + "/" + c.error + "\n");
    }
}

// One run writes the state at each frame asked for, named after the final dump, and each
// matches what a run stopped at that frame writes.
TEST(Runner, DumpAtWritesTheStateAtEachFrameNamedAfterTheDump) {
    TempDir dir;
    const std::vector<std::string> input = {"--input", kData + "/input/HideLamp.json"};
    // The frames are given out of order and 29 twice. Neither is an error, and a repeated frame
    // still gives one file.
    const RunResult r =
        RunHushfall(dir, SmallScene(dir) + input +
                             std::vector<std::string>{"--frames", "60", "--dump", "d.json",
                                                      "--dump-at", "45,29,29"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared. The
    // frame number goes before the extension: "d.json" at frame 29 becomes "d.frame29.json".
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"d.frame29.json", "d.frame45.json", "d.json"}));

    // The lamp goes out at frame 30: still lit in the first, out in the second.
    const json at29 = json::parse(ReadFile(dir.File("d.frame29.json")));
    // Object 1 is the lamp, as in the creation order checked by the first test.
    const json at45 = json::parse(ReadFile(dir.File("d.frame45.json")));
    EXPECT_EQ(at29["frame"], 29);
    EXPECT_EQ(at29["objects"][1]["active"], true);
    EXPECT_EQ(at45["frame"], 45);
    EXPECT_EQ(at45["objects"][1]["active"], false);
    EXPECT_EQ(json::parse(ReadFile(dir.File("d.json")))["frame"], 60);

    // A second run in its own folder with the same input, stopped at frame 45. Its final dump must
    // equal the snapshot byte for byte, so taking a snapshot may neither disturb the run nor leave
    // a trace of the longer length in the file.
    TempDir alone;
    ASSERT_EQ(RunHushfall(alone, SmallScene(alone) + input +
                                     std::vector<std::string>{"--frames", "45", "--dump", "d.json"})
                  .exitCode,
              0);
    EXPECT_EQ(ReadFile(alone.File("d.json")), ReadFile(dir.File("d.frame45.json")));
}

TEST(Runner, TraceEventsKeepsOnlyTheNamedEvents) {
    TempDir dir;
    const RunResult r = RunHushfall(
        dir, SmallScene(dir) + std::vector<std::string>{"--frames", "60", "--input",
                                                        kData + "/input/HideLamp.json", "--trace",
                                                        "t.jsonl", "--trace-events",
                                                        "object_deactivated,scene_loaded"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each kept line is shortened to event@frame, so one comparison covers which events were kept,
    // when they came and in what order.
    std::vector<std::string> kept;
    for (const auto& l : TraceLines(dir.File("t.jsonl")))
        kept.push_back(l["event"].get<std::string>() + "@" + l["frame"].dump());
    // The flag names the two events the other way round; the trace still follows the order in
    // which they happened, and the object creations are gone.
    EXPECT_EQ(kept, (std::vector<std::string>{"scene_loaded@0", "object_deactivated@30"}));
}

// The baked mesh as an OBJ: as many faces as the mesh has polygons, every face pointing at
// vertices that exist and turned to face up; a scene without a mesh gets a file that says so.
TEST(Runner, NavmeshObjWritesTheBakedMesh) {
    TempDir dir;
    const RunResult r =
        RunHushfall(dir, {"--headless", "--scene", "EnemyLevel", "--frames", "1", "--store", "",
                          "--trace", "t.jsonl", "--navmesh-obj", "mesh.obj"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both start at -1, a count that no mesh can have, so a trace without a navmesh_baked line
    // fails at the check after the loop.
    int polys = -1, links = -1;
    for (const auto& l : TraceLines(dir.File("t.jsonl")))
        if (l["event"] == "navmesh_baked") {
            polys = l["polys"];
            links = l["links"];
        }
    // Without this, a mesh of no polygons and a file of no faces would agree and pass.
    ASSERT_GT(polys, 0);

    std::vector<std::array<float, 3>> vertices;
    int faces = 0, lines = 0;
    std::istringstream in(ReadFile(dir.File("mesh.obj")));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // Each line of an OBJ file starts with its kind: "v" is a vertex, "f" a face and "l" a
        // line. The vertices are gathered as they come, and the other two refer to them by number.
        if (kind == "v") {
            std::array<float, 3> v{};
            words >> v[0] >> v[1] >> v[2];
            vertices.push_back(v);
        } else if (kind == "f" || kind == "l") {
            std::vector<std::size_t> index;
            // Reads numbers until one fails, so a face may have any number of corners. The numbers
            // count from 1, and the upper limit is the vertices seen so far, so a face must come
            // after the vertices it uses. Taking off 1 makes each an index into the vector.
            for (std::size_t i; words >> i;) {
                ASSERT_GE(i, 1u) << line;
                ASSERT_LE(i, vertices.size()) << line;
                index.push_back(i - 1);
            }
            // A line element stands for a link of the mesh, so it must join exactly two points,
            // and it leaves before the checks that are meant for faces.
            if (kind == "l") {
                EXPECT_EQ(index.size(), 2u) << line;
                ++lines;
                continue;
            }
            // The direction test below reads the first three corners, so a face with fewer has to
            // stop the test here.
            ASSERT_GE(index.size(), 3u) << line;
            ++faces;
            const auto& a = vertices[index[0]];
            const auto& b = vertices[index[1]];
            const auto& c = vertices[index[2]];
            // y of (b - a) x (c - a): counter-clockwise seen from above.
            const float up = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
            // With a = (0,0,0), b = (0,0,1) and c = (1,0,0) the value is 1 * 1 - 0 * 0 = 1, so the
            // face looks up; swapping b and c gives -1. Zero is let through, since the first three
            // corners of a face may lie on one line when seen from above.
            EXPECT_GE(up, 0) << line;
        } else {
            // Blank lines, comments, and object and group names are allowed. Any other kind fails
            // the test, so a new sort of line in the export has to be handled here first.
            EXPECT_TRUE(kind.empty() || kind == "#" || kind == "o" || kind == "g") << line;
        }
    }
    // Ties the file to the trace of the same run: one face for each polygon and one line for each
    // link.
    EXPECT_EQ(faces, polys);
    EXPECT_EQ(lines, links);

    // The other half: a scene without a mesh still succeeds and still writes the file. One line
    // says so inside the file and another on stderr, so an empty export is not taken for a failed
    // one.
    TempDir none;
    const RunResult r2 = RunHushfall(
        none,
        SmallScene(none) + std::vector<std::string>{"--frames", "1", "--navmesh-obj", "mesh.obj"});
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    EXPECT_EQ(ReadFile(none.File("mesh.obj")), "# scene Small has no navigation mesh\n");
    EXPECT_EQ(r2.err, "hushfall: scene Small has no navigation mesh; mesh.obj holds none\n");
}

// A check writes the mesh a run starts on, byte for byte, and still runs no frames; a check of
// a scene without a mesh gets the file that says so.
TEST(Runner, CheckWritesTheNavmeshObjARunWould) {
    TempDir dir;
    // A run of one frame provides the file that the check's own output is compared with.
    const RunResult run = RunHushfall(dir, {"--headless", "--scene", "EnemyLevel", "--frames", "1",
                                            "--store", "", "--navmesh-obj", "run.obj"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const RunResult check = RunHushfall(dir, {"--check", "--scene", "EnemyLevel", "--trace",
                                              "t.jsonl", "--navmesh-obj", "check.obj"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "");
    const std::string mesh = ReadFile(dir.File("run.obj"));
    // Makes sure the run's file holds at least one face. Otherwise two files saying that there is
    // no mesh would match and prove nothing.
    ASSERT_NE(mesh.find("\nf "), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("check.obj")), mesh);
    // A check plays no frames, so whatever it traces while loading carries frame 0.
    for (const auto& l : TraceLines(dir.File("t.jsonl"))) EXPECT_EQ(l["frame"], 0) << l;

    const RunResult none = RunHushfall(
        dir, {"--check", "--scene", "Small", "--content", kData, "--navmesh-obj", "none.obj"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(ReadFile(dir.File("none.obj")), "# scene Small has no navigation mesh\n");
    EXPECT_EQ(none.err, "hushfall: scene Small has no navigation mesh; none.obj holds none\n");
}

// A scene of one or more mistakes: `--check` prints each line, one a line, and fails; a normal
// run of one frame warns with the same lines and goes on.
struct CheckCase {
    // Appears in the failure output through the scoped trace, to tell which scene failed.
    const char* what;
    std::string scene;
    std::vector<std::string> lines;  // after "<content>/scenes/Walls.json: object "
};

// Writes the scene into its own content folder and puts it through the program twice, first with
// --check and then as a one-frame run. Both must report the same mistakes, but the check prints
// them bare on stdout and fails, while the run puts "hushfall: content: " before each on stderr
// and succeeds.
void ExpectCheckAndRunReport(const CheckCase& c) {
    SCOPED_TRACE(c.what);
    // Uses the layer file of the runner's test data, so scenes may use its layer names, such as
    // "Look Through".
    const std::string layers = ReadFile(kData + "/layers.json");
    TempDir dir;
    WriteContent(dir, &layers, c.scene);
    const RunResult r =
        RunHushfall(dir, {"--check", "--scene", "Walls", "--content", dir.File("content")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    std::string expected;
    for (const std::string& line : c.lines)
        expected += dir.File("content") + "/scenes/Walls.json: object " + line + "\n";
    // Compared whole and in order: one unexpected extra line fails the case, so a scene must be
    // complete apart from the mistakes it lists.
    EXPECT_EQ(r.out, expected);
    const RunResult run = RunHushfall(dir, {"--headless", "--scene", "Walls", "--content",
                                            dir.File("content"), "--store", "", "--frames", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Searches for each line instead of comparing everything, so other messages on stderr do not
    // matter here.
    for (const std::string& line : c.lines)
        EXPECT_NE(run.err.find("hushfall: content: " + dir.File("content") +
                               "/scenes/Walls.json: object " + line + "\n"),
                  std::string::npos)
            << run.err;
}

// Each scene holds one mistake that would otherwise show only while playing.
TEST(Runner, CheckPrintsEachMistakeOnItsOwnLineAndFails) {
    // The bar and the text that a Health meter looks for in its first child. The case about the
    // guard's tag adds it, so that the missing panel is not reported there as a second mistake.
    const std::string panel = R"({ "name": "Panel", "children": [
        { "name": "Bar", "components": [ { "type": "Slider" } ] },
        { "name": "Numbers", "components": [ { "type": "RtlLabel" } ] } ] })";
    // Since the output is compared whole, each scene supplies whatever its components need except
    // for the one thing it is about. One gap can still give more than one line: the attack without
    // a "Red" or a "Health" object loses both the flash and the damage, and each has its own line.
    const std::vector<CheckCase> cases = {
        {"a misspelt patrol-point tag",
         R"({"objects": [
             {"name": "Point", "tag": "GuardPoints", "components": [
               {"type": "PatrolPoint", "AnimationName": "Look"}]},
             {"name": "Guard", "components": [
               {"type": "AIController", "PatrolPointsTag": "GuardPoint"}]}]})",
         {"\"Guard\", component AIController, field \"PatrolPointsTag\": no PatrolPoint is "
          "tagged \"GuardPoint\": the guard never starts its round"}},
        {"a guard tagged Enemey",
         R"({"objects": [{"name": "Guard", "tag": "Enemey", "components": [
             {"type": "Health"}, {"type": "AiHealth", "HealthRefernce": "Guard"}],
             "children": [)" +
             panel + "]}]}",
         {"\"Guard\", component AiHealth, field \"tag\": the object is tagged \"Enemey\", not "
          "\"Enemy\": the stick cannot hit it"}},
        {"a point's animation the guard's animator lacks",
         R"({"objects": [
             {"name": "Point", "tag": "GuardPoints", "components": [
               {"type": "PatrolPoint", "AnimationName": "Lok"}]},
             {"name": "Guard", "components": [
               {"type": "Animator", "states": [{"name": "Look"}, {"name": "Seen"},
                                               {"name": "Chase"}, {"name": "Attack"}]},
               {"type": "AIController", "PatrolPointsTag": "GuardPoints"}]}]})",
         {"\"Point\", component PatrolPoint, field \"AnimationName\": the Animator of guard "
          "\"Guard\" has no state \"Lok\""}},
        {"a stick clip the hands lack",
         R"({"objects": [{"name": "Hands", "components": [
             {"type": "RayCaster"}, {"type": "Animator", "states": [{"name": "Swing1"}]},
             {"type": "PlayerAttack", "Stickanimations": ["Swing1", "Swing2"],
              "HandsAnimator": "Hands"}]}]})",
         {"\"Hands\", component PlayerAttack, field \"Stickanimations\": \"Hands\" has no state "
          "\"Swing2\""}},
        {"an attack with no Red or Health object",
         R"({"objects": [{"name": "Tv", "components": [
             {"type": "AudioSource"}, {"type": "TraumaInducer"},
             {"type": "TvAttack", "Stress": "Tv", "GunSound": "Tv"}]}]})",
         {"\"Tv\", component TvAttack: no object tagged \"Red\" with an Animator: strikes do not "
          "flash the screen",
          "\"Tv\", component TvAttack: no object tagged \"Health\" with a Health meter: strikes do "
          "no damage"}},
        {"a meter without its panel",
         R"({"objects": [{"name": "Meter", "components": [{"type": "Health"}]}]})",
         {"\"Meter\", component Health, field \"healthSlider\": no panel (a first child holding "
          "the bar and the text): the meter shows nothing"}},
        {"a controller without its capsule",
         R"({"objects": [{"name": "Player", "components": [{"type": "PlayerController"}]}]})",
         {"\"Player\", component PlayerController, field \"characterController\": no "
          "CharacterCapsule on this object: the player cannot move"}},
    };
    for (const CheckCase& c : cases) ExpectCheckAndRunReport(c);
}

// What a run would report when its components start and act is seen by the check too, one
// located line for each mistake, and a normal load reports the same lines.
TEST(Runner, CheckSeesWhatARunWouldReport) {
    // Shared by the scenes that contain a trigger area or a spawner, so that the absence of a
    // player is not a second finding there.
    const std::string player = R"({"name": "Player", "tag": "Player"})";
    // A trigger collider and the start of an InvokerTrigger whose closing brace is left off. A
    // case appends either a hook list or nothing and then closes the object itself.
    const std::string area =
        R"({"type": "BoxCollider", "isTrigger": true}, {"type": "InvokerTrigger")";
    // Builds the fields Voice1 to Voice10, each with a clip and a leading comma, to be placed
    // after the component's type. With all ten filled, the missing speaker is the radio's only
    // mistake.
    std::string voices;
    for (int n = 1; n <= 10; ++n) voices += ", \"Voice" + std::to_string(n) + "\": \"line\"";
    // Lines come in scene order, then in the order each component reports its findings. For two
    // objects with one saved name, the later one is reported and points to the earlier:
    // "Yard/Gate" names "Hall/Gate". The object called "Coins" clashes with a key from
    // AddFixedStoreKeys in game/register.cpp, so removing that key would break its case. In the
    // transition and hook cases, the message names the object that holds the mistake, not the one
    // it is aimed at.
    const std::vector<CheckCase> cases = {
        {"the eleven-line scene: coins, a tape deck, a radio and a timer left bare",
         R"({"objects": [
             {"name": "Coins", "components": [{"type": "CoinManager"}]},
             {"name": "Deck", "components": [{"type": "CassetPlayer"}]},
             {"name": "Radio", "components": [{"type": "RadioVoiceLine"}]},
             {"name": "Safe", "components": [{"type": "InvokerTimer", "MaxTime": -3}]}]})",
         {"\"Coins\", component CoinManager, field \"CoinText\": left empty: the balance is kept "
          "but not shown",
          "\"Deck\", component CassetPlayer, field \"Speaker\": left empty: tapes are not played",
          "\"Deck\", component CassetPlayer, field \"MenuCanvas\": left empty: the tape menu "
          "cannot be shown",
          "\"Radio\", component RadioVoiceLine, field \"audioSource\": left empty: the radio stays "
          "silent",
          "\"Radio\", component RadioVoiceLine, field \"Voice1\": no Voice1 to Voice10 holds a "
          "clip: the radio never speaks",
          "\"Safe\", component InvokerTimer, field \"TikTokAudio\": left empty: the countdown is "
          "silent",
          "\"Safe\", component InvokerTimer, field \"RingAudio\": left empty: the countdown ends "
          "silently",
          "\"Safe\", component InvokerTimer, field \"MaxTime\": 0 or less: the countdown ends on "
          "the next frame and \"speed\" is left alone",
          "\"Safe\", component InvokerTimer, field \"anim\": no Animator on this object: \"speed\" "
          "and \"IsOn\" are not shown"}},
        {"a radio without a speaker",
         R"({"objects": [{"name": "Radio", "components": [{"type": "RadioVoiceLine")" + voices +
             "}]}]}",
         {"\"Radio\", component RadioVoiceLine, field \"audioSource\": left empty: the radio stays "
          "silent"}},
        {"a timer of -3 seconds",
         R"({"objects": [{"name": "Safe", "components": [
             {"type": "Animator", "states": [{"name": "Idle"}]}, {"type": "AudioSource"},
             {"type": "InvokerTimer", "MaxTime": -3, "TikTokAudio": "Safe", "RingAudio": "Safe"}]}]})",
         {"\"Safe\", component InvokerTimer, field \"MaxTime\": 0 or less: the countdown ends on "
          "the next frame and \"speed\" is left alone"}},
        {"a hook plays a misspelt state",
         R"({"objects": [)" + player + R"(,
             {"name": "Door", "components": [{"type": "Animator", "states": [{"name": "Opening"}]}]},
             {"name": "Area", "components": [)" +
             area + R"(, "OnEnterTriggerArea": [
               {"target": "Door", "component": "Animator", "call": "Play", "arg": "Openning"}]}]}]})",
         {"\"Area\", component InvokerTrigger, field \"OnEnterTriggerArea\": Play on \"Door\": the "
          "Animator has no state \"Openning\""}},
        {"a hook sets a misspelt bool",
         R"({"objects": [)" + player + R"(,
             {"name": "Lamp", "components": [{"type": "Animator",
               "states": [{"name": "Off"}, {"name": "On"}],
               "parameters": [{"name": "isOn", "type": "bool"}],
               "transitions": [{"to": "On", "when": [{"parameter": "isOn"}]}]}]},
             {"name": "Area", "components": [)" +
             area + R"(, "OnEnterTriggerArea": [
               {"target": "Lamp", "component": "Animator", "call": "SetBoolOn", "arg": "isOnn"}]}]}]})",
         {"\"Area\", component InvokerTrigger, field \"OnEnterTriggerArea\": SetBoolOn on "
          "\"Lamp\": "
          "the Animator has no parameter \"isOnn\" and no transition reads one"}},
        {"a clip no AudioClips declares",
         R"({"objects": [
             {"name": "Sounds", "components": [{"type": "AudioClips",
               "clips": [{"name": "click", "tone": 660, "length": 0.2}]}]},
             {"name": "Door", "components": [{"type": "AudioSource", "clip": "clik"}]}]})",
         {"\"Door\", component AudioSource, field \"clip\": no clip named \"clik\" is declared (an "
          "AudioClips component in the scene): it stays silent"}},
        {"a default state that does not exist",
         R"({"objects": [{"name": "Door", "components": [
             {"type": "Animator", "states": [{"name": "Closed"}], "defaultState": "Close"}]}]})",
         {"\"Door\", component Animator, field \"defaultState\": no state \"Close\": the animator "
          "starts in none"}},
        {"a transition to a state that does not exist",
         R"({"objects": [{"name": "Door", "components": [{"type": "Animator",
             "states": [{"name": "Closed"}],
             "transitions": [{"from": "Closed", "to": "Open", "atEnd": true}]}]}]})",
         {"\"Door\", component Animator, field \"transitions\": a transition leads to the unknown "
          "state \"Open\""}},
        {"a menu whose new game loads a misspelt scene",
         R"({"objects": [{"name": "Menu", "components": [
             {"type": "Animator", "parameters": [{"name": "Mod", "type": "int"}]}, {"type": "Slider"},
             {"type": "Text"},
             {"type": "Menu_Player", "GameScene": "Cabn", "PlayerM": "Menu", "PlayerO": "Menu",
              "Volume": "Menu", "Fade": "Menu", "LoadMessage": "Menu"}]}]})",
         {"\"Menu\", component Menu_Player, field \"GameScene\": no scene \"Cabn\" to load: a new "
          "game goes nowhere"}},
        {"credits that end in a misspelt scene",
         R"({"objects": [{"name": "Roll", "components": [{"type": "Credits", "SceneName": "Menuu"}]}]})",
         {"\"Roll\", component Credits, field \"SceneName\": no scene \"Menuu\" to load: the "
          "credits end where they are"}},
        {"a chase track that does not loop",
         R"({"objects": [{"name": "Music", "components": [{"type": "AmbientMusicManager",
             "audioSources": ["Music/Hall"], "Action_Tv": "Music/Chase"}],
             "children": [{"name": "Hall", "components": [{"type": "AudioSource", "loop": true}]},
                          {"name": "Chase", "components": [{"type": "AudioSource"}]}]}]})",
         {"\"Music\", component AmbientMusicManager, field \"Action_Tv\": \"Music/Chase\" does not "
          "loop: a chase that outlasts it restarts it, and one that ends after it leaves the level "
          "silent"}},
        {"a look trigger whose collider is on a child",
         R"({"objects": [{"name": "Eye", "components": [{"type": "RayCaster"}]},
             {"name": "Face", "components": [{"type": "InvokerPlayerLook"}],
              "children": [{"name": "Head", "components": [{"type": "BoxCollider"}]}]}]})",
         {"\"Face\", component InvokerPlayerLook: no solid Collider on this object but one on "
          "\"Face/Head\": the look ray names that child, never this object"}},
        {"a look trigger on the Look Through layer",
         R"({"objects": [{"name": "Eye", "components": [{"type": "RayCaster"}]},
             {"name": "Face", "layer": "Look Through",
              "components": [{"type": "BoxCollider"}, {"type": "InvokerPlayerLook"}]}]})",
         {"\"Face\", component InvokerPlayerLook, field \"layer\": the object is on layer 6, which "
          "the look ray passes through: it can never be looked at"}},
        {"a look ray that starts inactive",
         R"({"objects": [{"name": "Eye", "active": false, "components": [{"type": "RayCaster"}]}]})",
         {"\"Eye\", component RayCaster: the object starts inactive: until it is switched on "
          "nothing can be pressed, thrown or looked at"}},
        {"two saved-state objects of one name",
         R"({"objects": [)" + player + R"(,
             {"name": "Hall", "children": [{"name": "Gate", "components": [)" +
             area + R"(}]}]},
             {"name": "Yard", "children": [{"name": "Gate", "components": [)" +
             area + R"(}]}]}]})",
         {"\"Yard/Gate\", component InvokerTrigger, field \"name\": \"Hall/Gate\" keeps its saved "
          "state under the same name \"Gate\": once one fires, both count as fired after a "
          "resume"}},
        {"a saved-state object named like a fixed store key",
         R"({"objects": [)" + player + R"(, {"name": "Coins", "components": [)" + area + R"(}]}]})",
         {"\"Coins\", component InvokerTrigger, field \"name\": the object's name is its store "
          "key, and \"Coins\" is the game's own key: the flag and the game's value overwrite each "
          "other"}},
        {"a spawner template without the Enemy tag",
         R"({"objects": [)" + player + R"(, {"name": "Spawner", "components": [
             {"type": "SpawnEnemy", "player": "Player", "enemyTemplates": ["@Wanderer"]}]}],
             "templates": [{"name": "Wanderer"}]})",
         {"\"Spawner\", component SpawnEnemy, field \"enemyTemplates\": \"@Wanderer\" is tagged "
          "\"Untagged\", not \"Enemy\": its copies are never counted and one is made every frame"}},
        {"a spawner that copies an object of the level",
         R"({"objects": [)" + player + R"(, {"name": "Walker", "tag": "Enemy"},
             {"name": "Spawner", "components": [
               {"type": "SpawnEnemy", "player": "Player", "enemyTemplates": ["Walker"]}]}]})",
         {"\"Spawner\", component SpawnEnemy, field \"enemyTemplates\": \"Walker\" is an object of "
          "the level, not a template: copies take its state of the moment, and it wanders "
          "itself"}},
    };
    for (const CheckCase& c : cases) ExpectCheckAndRunReport(c);
}

TEST(Runner, CheckOfASoundSceneSaysNothingAndOfAMissingOneFails) {
    TempDir dir;
    // The counterpart of the cases above: a scene without mistakes gives exit code 0 and no output
    // at all, so silence can be relied on as the sign of success.
    const RunResult clean = RunHushfall(dir, {"--check", "--scene", "Small", "--content", kData});
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");

    const RunResult missing =
        RunHushfall(dir, {"--check", "--scene", "Missing", "--content", kData});
    // Exit code 2 separates a check that could not be made from one that found mistakes, which
    // gives 1. The message goes to stderr, and stdout stays empty for scripts that read findings
    // there.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("Missing.json: no such scene file"), std::string::npos)
        << missing.err;

    // Only what a run uses is refused; the check leaves the player's own store alone.
    for (const char* flag : {"--frames", "--dump"}) {
        // The same "1" serves as a frame count for one flag and as a file name for the other; the
        // flag is refused before its value matters.
        const RunResult r =
            RunHushfall(dir, {"--check", "--scene", "Small", "--content", kData, flag, "1"});
        EXPECT_EQ(r.exitCode, 2) << flag;
        EXPECT_EQ(r.err,
                  "hushfall: error: --check runs no frames: --frames, --seconds and --dump do not "
                  "apply\n")
            << flag;
    }
    // None of these commands named a store, so a store opened at its default place under the
    // working folder would show up here.
    EXPECT_FALSE(fs::exists(dir.File("data")));
}

// A timeline entry that can never fire is named by the check, and at the end of a run that
// played it; one that waits for something that can come is not.
TEST(Runner, CheckAndRunNameTimelineEntriesThatCanNeverFire) {
    TempDir dir;
    // A full path, because the messages repeat the name as it was given and the expected lines
    // below are built from it.
    const std::string input = dir.File("walk.json");
    // Entries count from 0. Entry 1 waits for the line that it would write itself, and entry 2 for
    // a state that does not exist. Entry 3 waits for a real state and entry 4 for the first entry,
    // so neither is reported, even though the small scene may never reach that state in five
    // frames.
    std::ofstream(input) << R"({"events": [
        {"frame": 1, "key": "E", "tap": true},
        {"after": {"event": "input", "entry": 1}, "key": "E", "tap": true},
        {"after": {"event": "ai_state", "state": "Chasing"}, "key": "E", "tap": true},
        {"after": {"event": "ai_state", "state": "ChasingPlayer"}, "key": "E", "tap": true},
        {"after": {"event": "input", "entry": 0}, "key": "E", "tap": true}]})";
    // The list of states in the second message is alphabetical and complete, so adding or renaming
    // a state of the AI changes this text.
    const std::vector<std::string> lines = {
        input +
            ": entry 1, field \"after\": waits for its own \"input\" line, which it writes "
            "only when it fires: it never fires",
        input +
            ": entry 2, field \"after\": waits for a \"ai_state\" line with state "
            "\"Chasing\", which never comes (it is one of \"Attacking\", \"ChasingPlayer\", "
            "\"Dead\", \"DoingSomething\", \"LookingLastPlayerPosition\", \"Nothing\", "
            "\"Patroling\", \"Seen\"): it never fires"};
    const RunResult check =
        RunHushfall(dir, {"--check", "--scene", "Small", "--content", kData, "--input", input});
    EXPECT_EQ(check.exitCode, 1) << check.err;
    // The check prints the findings bare on stdout; the run below puts them on stderr with its
    // prefix, and in the trace as "content" events without one.
    EXPECT_EQ(check.out, lines[0] + "\n" + lines[1] + "\n");

    const RunResult run =
        RunHushfall(dir, SmallScene(dir) + std::vector<std::string>{"--input", input, "--frames",
                                                                    "5", "--trace", "t.jsonl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "hushfall: content: " + lines[0] + "\nhushfall: content: " + lines[1] + "\n");
    // Picks the messages out of the trace in order, to show that the same two texts arrive there
    // and that nothing else was reported as content.
    std::vector<std::string> traced;
    for (const auto& line : TraceLines(dir.File("t.jsonl")))
        if (line["event"] == "content") traced.push_back(line["message"]);
    EXPECT_EQ(traced, lines);
}

TEST(Runner, EveryShippedSceneAndExampleChecksClean) {
    TempDir dir;
    struct Folder {
        const char* name;
        int scenes;
    };
    // The expected counts keep a wrong path or an empty folder from passing. They add up to the 8
    // that the scene schema test expects, so a new scene changes both places.
    for (const Folder folder : {Folder{"scenes", 4}, Folder{"examples", 4}}) {
        int scenes = 0;
        for (const auto& entry :
             fs::directory_iterator(std::string(HUSHFALL_CONTENT_DIR) + "/" + folder.name)) {
            if (entry.path().extension() != ".json") continue;
            // The file name without its extension is what --scene takes, and a scene in either
            // folder is asked for in the same way.
            const std::string name = entry.path().stem().string();
            SCOPED_TRACE(name);
            const RunResult r =
                RunHushfall(dir, {"--check", "--scene", name, "--content", HUSHFALL_CONTENT_DIR});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // A shipped scene must be free of findings, so a new kind of check in the program also
            // has to hold for the whole of the shipped content.
            EXPECT_EQ(r.out, "");
            ++scenes;
        }
        EXPECT_EQ(scenes, folder.scenes) << folder.name;
    }
}

TEST(Runner, HelpListsTheOptions) {
    TempDir dir;
    const RunResult r = RunHushfall(dir, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // Looks for each piece anywhere in the help, so its layout may change freely. Besides the
    // flags it wants an example dump name and the make target for the demo.
    for (const char* option :
         {"--headless",        "--scene",       "--content",       "--frames",
          "--seconds",         "--dt",          "--input",         "--store",
          "--trace",           "--dump",        "--seed",          "--dump-at",
          "--trace-events",    "--navmesh-obj", "d.frame120.json", "--check",
          "--list-components", "--write-docs",  "--fixed-dt",      "--screenshot-every",
          "--screenshots",     "--size",        "make demo"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // The same number that the run-length test gets when no length is given; the two have to
    // change together.
    EXPECT_NE(r.out.find("default: 300"), std::string::npos);
}

// An executable in <prefix>/bin reads <prefix>/share/hushfall/content when that holds scenes;
// anything else (a build folder, a stray copy) reads the folder it was built with.
TEST(Runner, ContentIsFoundBesideAnInstalledExecutable) {
    TempDir dir;
    // Laid out as an installation would be. The executables named below are never created, since
    // the lookup works from the path it is handed and from the folders it finds.
    const fs::path installed = dir.path() / "usr" / "share" / "hushfall" / "content";
    // The scenes folder is what makes a content folder count as installed. The second tree is the
    // same without it, to test that the mere presence of a content folder is not enough.
    fs::create_directories(installed / "scenes");
    fs::create_directories(dir.path() / "empty" / "share" / "hushfall" / "content");
    struct Case {
        std::string executable, expected;
    };
    // In the path with "." the parent of the file is "usr/bin/." and the parent of that is still
    // "usr/bin", so simply going up twice would miss the prefix; the path has to be tidied first.
    // An empty path, such as when the program cannot tell where it is, gives the built-in folder.
    const std::vector<Case> cases = {
        {(dir.path() / "usr" / "bin" / "hushfall").string(), installed.string()},
        // The same through a path that is not the shortest one.
        {(dir.path() / "usr" / "bin" / "." / "hushfall").string(), installed.string()},
        // A content folder without scenes is not an installed one.
        {(dir.path() / "empty" / "bin" / "hushfall").string(), "/src/content"},
        {(dir.path() / "build" / "hushfall").string(), "/src/content"},
        {"", "/src/content"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::FindContentDir(c.executable, "/src/content"), c.expected) << c.executable;
}

// `cmake --install` into a prefix, that prefix moved elsewhere, and the copy run headless on a
// scene that exists only in its installed content: it cannot have read the source tree.
TEST(Runner, AnInstalledCopyRunsFromItsOwnContent) {
    TempDir dir;
    const fs::path prefix = dir.path() / "prefix";
    // The paths are in single quotes so that a space in one does not split it. The output goes to
    // a file, which is printed only when the install fails.
    const std::string install = std::string("'") + HUSHFALL_CMAKE + "' --install '" +
                                HUSHFALL_BUILD_DIR + "' --prefix '" + prefix.string() + "' > '" +
                                dir.File("install.txt") + "' 2>&1";
    // Nothing below makes sense without an installed tree, so a failed install ends the test here.
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir.File("install.txt"));
    // Copied and then deleted at the first place, so a path to the original prefix stored at
    // install time would lead nowhere.
    const fs::path moved = dir.path() / "moved";
    fs::copy(prefix, moved, fs::copy_options::recursive);
    fs::remove_all(prefix);
    const fs::path content = moved / "share" / "hushfall" / "content";
    // Checks the parts that the run needs before using them, so an incomplete install is reported
    // as such and not as a failed run.
    ASSERT_TRUE(fs::exists(content / "examples" / "TestLevel.json"));
    ASSERT_TRUE(fs::exists(content / "layers.json"));
    // Gives an example scene a name that no shipped scene has. A copy that read the content it was
    // built with could not find it.
    fs::copy_file(content / "examples" / "TestLevel.json", content / "scenes" / "Installed.json");

    // Moves into the test's folder first, so the relative dump and the two output files land
    // there. The executable is started by its new path, from which it has to find its content, as
    // no --content is given.
    const std::string run = "cd '" + dir.path().string() + "' && '" +
                            (moved / "bin" / "hushfall").string() +
                            "' --headless --scene Installed --frames 30 --store '' --dump d.json"
                            " > out.txt 2> err.txt";
    EXPECT_EQ(std::system(run.c_str()), 0) << ReadFile(dir.File("err.txt"));
    const json dump = json::parse(ReadFile(dir.File("d.json")), nullptr, false);
    // The scene's name and the frame count show that the moved copy really loaded the renamed
    // scene and played it to the end.
    EXPECT_EQ(dump.value("scene", ""), "Installed");
    EXPECT_EQ(dump.value("frame", 0), 30);
}

}  // namespace
}  // namespace hf
