// A window run records what its input did each frame and how long each frame took; the
// headless runner plays the recording back frame for frame and writes the same trace.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/Services.h"
#include "app/ui/WidgetLayout.h"
#include "app/window/WindowRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "helpers/NavCache.h"
#include "helpers/RunHushfall.h"
#include "helpers/Xvfb.h"
#include "register.h"

namespace hf {
namespace {

const std::string kContent = HUSHFALL_CONTENT_DIR;

TEST(Replay, AWindowRunReplayedHeadlessWritesTheSameTrace) {
    struct Case {
        const char* what;
        std::vector<std::string> timing;
    };
    // Fixed steps, and the time that really passed between the window's frames (a player's run).
    const Case cases[] = {{"fixed frame times", {"--fixed-dt"}}, {"frames as they came", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::XvfbDisplay xvfb(1280, 720);
        HF_REQUIRE_XVFB(xvfb);
        test::TempDir dir;
        std::vector<std::string> window = {
            "--scene",  "TestLevel",   "--content",
            kContent,   "--input",     kContent + "/input/TestLevel-walk.json",
            "--frames", "480",         "--store",
            "",         "--record",    "walk.replay",
            "--trace",  "window.jsonl"};
        window.insert(window.end(), c.timing.begin(), c.timing.end());
        const test::RunResult played = test::RunHushfall(dir.path(), window);
        ASSERT_EQ(played.exitCode, 0) << played.err;

        const test::RunResult replayed =
            test::RunHushfall(dir.path(), {"--headless", "--replay", "walk.replay", "--content",
                                           kContent, "--store", "", "--trace", "headless.jsonl"});
        ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
        const std::string trace = test::ReadFile(dir.File("window.jsonl"));
        // The walk looks, walks off the ledge and reaches the button: far more than the load.
        EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 30);
        EXPECT_EQ(test::ReadFile(dir.File("headless.jsonl")), trace);
    }
}

// Taps on the menu's widgets are in the recording too: a window run through the menu by finger
// (the events a touch screen gives the widgets, pushed into the window's queue) picks Low
// quality in the options, goes back and starts a new game; its replay loads the Farmstead in the
// same frame and writes the same trace, byte for byte.
TEST(Replay, TapsOnTheMenusWidgetsReplayToTheSameTrace) {
    test::XvfbDisplay xvfb(1280, 720);
    HF_REQUIRE_XVFB(xvfb);
    test::NavCache cache;
    game::RegisterAll(Registry::Get());
    test::TempDir dir;
    const std::map<std::uint64_t, std::string> taps = {{30, "Canvas/Main/Options"},
                                                       {45, "Canvas/Options/Low"},
                                                       {60, "Canvas/Options/Back"},
                                                       {75, "Canvas/Main/NewGame"}};
    const auto push = [](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.x = static_cast<Sint32>(x);
            e.motion.y = static_cast<Sint32>(y);
        } else {
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Sint32>(x);
            e.button.y = static_cast<Sint32>(y);
        }
        SDL_PushEvent(&e);
    };
    float liftX = 0, liftY = 0;
    WindowRun run;
    run.scene = "Menu";
    run.contentDir = kContent;
    run.frames = 260;
    run.fixedDt = true;  // the fade to the Farmstead takes its 2 s, 120 frames, after the last tap
    run.traceFile = dir.File("window.jsonl");
    run.recordFile = dir.File("menu.replay");
    // A finger lands on the widget's centre before the frame and lifts before the next one.
    run.beforeFrame = [&](AppEngine& engine, std::uint64_t frame) {
        if (taps.count(frame - 1)) push(SDL_MOUSEBUTTONUP, liftX, liftY);
        const auto tap = taps.find(frame);
        if (tap == taps.end()) return;
        GameObject* o = engine.scene()->FindByPath(tap->second);
        ASSERT_NE(o, nullptr) << tap->second;
        const ScreenRect r = LayoutRect(*o->GetComponent<hf::Button>(), 1280, 720, 1);
        liftX = (r.minX + r.maxX) / 2;
        liftY = (r.minY + r.maxY) / 2;
        push(SDL_MOUSEMOTION, liftX, liftY);
        push(SDL_MOUSEBUTTONDOWN, liftX, liftY);
    };
    ASSERT_EQ(RunWindow(run), 0);

    const test::RunResult replayed =
        test::RunHushfall(dir.path(), {"--headless", "--replay", "menu.replay", "--content",
                                       kContent, "--store", "", "--trace", "headless.jsonl"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const std::string trace = test::ReadFile(dir.File("window.jsonl"));
    EXPECT_NE(trace.find(R"("event":"quality")"), std::string::npos) << "Low was tapped";
    EXPECT_NE(trace.find(R"("scene":"Farmstead")"), std::string::npos) << "New game was tapped";
    EXPECT_EQ(test::ReadFile(dir.File("headless.jsonl")), trace);
}

TEST(Replay, ABrokenRecordingStopsTheRunWithOneLine) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* names;
    };
    const Case cases[] = {
        {"", "the file is empty"},
        {"{\"scene\": \"Small\"}\n", "line 1: not a replay file"},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"axes\": {}}\n",
         "line 2: a frame needs its \"dt\""},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"dt\": 0.1, \"keys\": [\"Shfit\"]}\n",
         "line 2: unknown key name \"Shfit\""},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"dt\": 0.1, \"widgets\": [{\"widget\": "
         "\"Canvas/Start\"}]}\n",
         "line 2: a widget press names its \"widget\" and a \"click\" or a \"value\""},
        {"{\"replay\": 1, \"scene\": \"Small\"}\n{\"widgets\": [{\"widget\": \"Start\", "
         "\"click\": true}]}\n{\"dt\": 0.1}\n",
         "line 3: a frame after the closing widget presses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        std::ofstream(dir.File("r.replay"), std::ios::trunc) << c.text;
        const test::RunResult r = test::RunHushfall(
            dir.path(), {"--headless", "--replay", "r.replay", "--content", kContent});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

}  // namespace
}  // namespace hf
